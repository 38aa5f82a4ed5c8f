#ifndef WDEVTRACE_H
#define WDEVTRACE_H

#include "app/wwinsub.h"

#include <QPointer>

class TLink;

// Window kind 27 (Трассировка): receives the controller's records through the link.
class WDevTrace : public WWinSub, public WWinData
{
public:
    WDevTrace(QWidget *parent, int winId, TLink *link);
    ~WDevTrace() override;

    void detach() override;

private:
    QPointer<TLink> link;
    bool registered = false;
};

#endif // WDEVTRACE_H
