#ifndef WLINKREPORTHNETCH_H
#define WLINKREPORTHNETCH_H

#include "app/wwinsub.h"

#include <QPointer>

class TLink;

// Window kind 32 (IP канал): receives the controller's records through the link.
class WLinkReportHNetCh : public WWinSub, public WWinData
{
public:
    WLinkReportHNetCh(QWidget *parent, int winId, TLink *link, int mode);
    ~WLinkReportHNetCh() override;

    void detach() override;

private:
    QPointer<TLink> link;
    bool registered = false;
};

#endif // WLINKREPORTHNETCH_H
