#ifndef CLOOPTHREAD_H
#define CLOOPTHREAD_H

#include "link/ciodevice.h"

// Loop device of the local link: every frame written to it comes back as a
// received frame. Up from the start of its thread until the thread ends.
class CLoopThread : public CIODevice
{
    Q_OBJECT

public:
    CLoopThread(int receiveSize, int sendSize);

public slots:
    void slLoop();

protected:
    void run() override;
};

#endif // CLOOPTHREAD_H
