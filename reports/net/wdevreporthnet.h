#ifndef WDEVREPORTHNET_H
#define WDEVREPORTHNET_H

#include "reports/net/wdevreportnet.h"

// Window kind 23: the controller's HDLC network (module 18).
class WDevReportHNet : public WDevReportNet
{
    Q_OBJECT
public:
    WDevReportHNet(QWidget *parent, int winId, TLinkPort *link, int mode);
};

#endif // WDEVREPORTHNET_H
