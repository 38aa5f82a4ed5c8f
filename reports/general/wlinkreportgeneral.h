#ifndef WLINKREPORTGENERAL_H
#define WLINKREPORTGENERAL_H

#include "reports/common/wreportpoll.h"

// Window kind 30 (Общая of the terminal's link): the counters of the
// terminal's own serial link, asked of the link thread ten times a second
// and shown on the tab "HDLC". On the remote link the link thread has no
// such counters and the window stays empty.
class WLinkReportGeneral : public WReportPoll
{
    Q_OBJECT

public:
    WLinkReportGeneral(QWidget *parent, int winId, TLinkPort *link, int mode);

protected:
    bool replyKey(const TLinkHeader &header, QByteArray &payload, quint32 &key) override;
    TReportView *newPage(quint32 key) override;
};

#endif // WLINKREPORTGENERAL_H
