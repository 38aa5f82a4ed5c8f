#ifndef WDEVREPORTENETCH_H
#define WDEVREPORTENETCH_H

#include "reports/net/wdevreportnetch.h"

// Window kind 22: the LCP, TCP and RTP connections of one IP channel of the
// controller's main network (module 17).
class WDevReportENetCh : public WDevReportNetCh
{
    Q_OBJECT

public:
    WDevReportENetCh(QWidget *parent, int winId, TLinkPort *link, int mode);
};

#endif // WDEVREPORTENETCH_H
