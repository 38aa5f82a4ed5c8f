#ifndef WDEVREPORTHNETCH_H
#define WDEVREPORTHNETCH_H

#include "reports/net/wdevreportnetch.h"

// Window kind 24: the service TCP connection and the monitor RTP channel of
// the IP channel of the controller's HDLC network (module 18).
class WDevReportHNetCh : public WDevReportNetCh
{
    Q_OBJECT

public:
    WDevReportHNetCh(QWidget *parent, int winId, TLinkPort *link, int mode);
};

#endif // WDEVREPORTHNETCH_H
