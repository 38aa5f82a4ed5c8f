#ifndef WLINKREPORTNET_H
#define WLINKREPORTNET_H

#include "reports/net/wdevreportnet.h"

// Network statistics asked of the terminal's own link: the pages of the
// controller's network window, polled every 100 ms through link requests;
// the pages of empty answers stay, and the window never grows.
class WLinkReportNet : public WDevReportNet
{
    Q_OBJECT

protected:
    WLinkReportNet(QWidget *parent, int winId, TLinkPort *link, int mode, quint8 code,
                   const QVector<quint8> &pollCommands);
};

#endif // WLINKREPORTNET_H
