#ifndef WDEVREPORTDECCH_H
#define WDEVREPORTDECCH_H

#include "reports/common/wreportpoll.h"

// Window kind 25: the jitter buffer of one audio decoder of the controller
// (the window index), module 24, on the one tab "Буфер".
class WDevReportDecCh : public WReportPoll
{
    Q_OBJECT

public:
    WDevReportDecCh(QWidget *parent, int winId, TLinkPort *link, int mode);

protected:
    TReportView *newPage(quint32 key) override;
};

#endif // WDEVREPORTDECCH_H
