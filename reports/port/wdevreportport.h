#ifndef WDEVREPORTPORT_H
#define WDEVREPORTPORT_H

#include "app/wwinsub.h"

#include <QPointer>

class TLink;

// Window kind 20 (Порт): receives the controller's records through the link.
class WDevReportPort : public WWinSub, public WWinData
{
public:
    WDevReportPort(QWidget *parent, int winId, TLink *link, int mode);
    ~WDevReportPort() override;

    void detach() override;

private:
    QPointer<TLink> link;
    bool registered = false;
};

#endif // WDEVREPORTPORT_H
