#ifndef WDEVREPORTHNETCH_H
#define WDEVREPORTHNETCH_H

#include "app/wwinsub.h"

#include <QPointer>

class TLink;

// Window kind 24 (IP канал HDLC): receives the controller's records through the link.
class WDevReportHNetCh : public WWinSub, public WWinData
{
public:
    WDevReportHNetCh(QWidget *parent, int winId, TLink *link, int mode);
    ~WDevReportHNetCh() override;

    void detach() override;

private:
    QPointer<TLink> link;
    bool registered = false;
};

#endif // WDEVREPORTHNETCH_H
