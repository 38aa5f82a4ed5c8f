#ifndef WDEVOSCILLOSCOPE_H
#define WDEVOSCILLOSCOPE_H

#include "app/wwinsub.h"

#include <QPointer>

class TLink;

// Window kind 26 (Осциллограф): receives the controller's records through the link.
class WDevOscilloscope : public WWinSub, public WWinData
{
public:
    WDevOscilloscope(QWidget *parent, int winId, TLink *link);
    ~WDevOscilloscope() override;

    void detach() override;

private:
    QPointer<TLink> link;
    bool registered = false;
};

#endif // WDEVOSCILLOSCOPE_H
