#ifndef WLINKREPORTHNET_H
#define WLINKREPORTHNET_H

#include "reports/net/wlinkreportnet.h"

// Window kind 31: the network statistics of the terminal's own stack, asked
// of the local link every 100 ms with the controller's module-18 commands.
// A remote link answers nothing, so the window stays empty there.
class WLinkReportHNet : public WLinkReportNet
{
    Q_OBJECT
public:
    WLinkReportHNet(QWidget *parent, int winId, TLinkPort *link, int mode);
};

#endif // WLINKREPORTHNET_H
