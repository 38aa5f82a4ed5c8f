#ifndef WDEVREPORTENET_H
#define WDEVREPORTENET_H

#include "reports/net/wdevreportnet.h"

// Window kind 21: the controller's main network (module 17).
class WDevReportENet : public WDevReportNet
{
    Q_OBJECT
public:
    WDevReportENet(QWidget *parent, int winId, TLinkPort *link, int mode);
};

#endif // WDEVREPORTENET_H
