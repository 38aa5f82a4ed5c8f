#ifndef WDEVREPORTGENERAL_H
#define WDEVREPORTGENERAL_H

#include "reports/common/wreportpoll.h"

// Window kind 19 (Общая): the controller's general state (module 2) polled
// once a second: processor and memory, tasks (full service mode only),
// sensors, HDLC link, Ethernet and PHY, each on a tab made when its first
// reply arrives.
class WDevReportGeneral : public WReportPoll
{
    Q_OBJECT

public:
    WDevReportGeneral(QWidget *parent, int winId, TLinkPort *link, int mode);

    // Page key of a reply: module | command << 16 | index << 24.
    static quint32 keyOf(quint16 module, quint8 command, quint8 index);

protected:
    bool replyKey(const TLinkHeader &header, QByteArray &payload, quint32 &key) override;
    TReportView *newPage(quint32 key) override;
};

// The general statistics page of a key (module 2 commands 3, 4, 5, 6, 8,
// 10); null for any other. Shared with the terminal-link window.
TReportView *newGeneralPage(quint32 key, QWidget *tabs, int mode);

#endif // WDEVREPORTGENERAL_H
