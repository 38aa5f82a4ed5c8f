#ifndef WLINKREPORTHNET_H
#define WLINKREPORTHNET_H

#include "app/wwinsub.h"

#include <QPointer>

class TLink;

// Window kind 31 (Сеть): receives the controller's records through the link.
class WLinkReportHNet : public WWinSub, public WWinData
{
public:
    WLinkReportHNet(QWidget *parent, int winId, TLink *link, int mode);
    ~WLinkReportHNet() override;

    void detach() override;

private:
    QPointer<TLink> link;
    bool registered = false;
};

#endif // WLINKREPORTHNET_H
