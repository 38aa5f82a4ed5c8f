#ifndef WDEVREPORTNET_H
#define WDEVREPORTNET_H

#include "reports/common/wreportpoll.h"

// Statistics of one of the controller's network stacks: polls its records
// once a second and shows each kind on a tab of its own (key = command).
// Asking the terminal's own link instead (WLinkReportNet), it polls every
// 100 ms, keeps the pages of empty answers (the pages ignore them) and never
// grows.
class WDevReportNet : public WReportPoll
{
    Q_OBJECT

protected:
    WDevReportNet(QWidget *parent, int winId, TLinkPort *link, int mode, quint8 code,
                  const QVector<quint8> &pollCommands, Source source = Controller);

    TReportView *newPage(quint32 key) override;
};

// The page of a network record command (0, 2-8); null for other commands.
// Shared with the terminal-link network window.
TReportView *newNetPage(quint8 command, QWidget *tabs, int mode);

#endif // WDEVREPORTNET_H
