#ifndef TLINKSTATE_H
#define TLINKSTATE_H

#include <QObject>

// The link state changes the windows follow: sgRun() when a link thread
// starts or ends, sgConnect() when the link goes up or down.
class TLinkState : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    void sgRun();
    void sgConnect();
};

#endif // TLINKSTATE_H
