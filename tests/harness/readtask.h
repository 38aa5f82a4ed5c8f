#ifndef HARNESS_READTASK_H
#define HARNESS_READTASK_H

// A read of the configuration through the read task window, as the
// automatic read after connecting runs it, from an emulated controller
// holding the given image.

#include "app/tz740.h"
#include "app/winkind.h"
#include "device/wdevtaskrd.h"
#include "tests/harness/taskport.h"

#include <QByteArray>

namespace harness {

// Puts `image` in the controller's memory, runs the read task of `w` to its
// end and closes its window; false when the task did not read. The result
// is taken by `w` once the call chain has ended: a caller that needs it
// waits for it.
inline bool readThroughTask(TZ740 *w, EmuPort &port, const QByteArray &image)
{
    port.setMemory(image);
    const int readId = TZ740::makeId(KindTaskRead);
    w->slWinOpen(readId);
    WDevTaskRd *task = dynamic_cast<WDevTaskRd *>(w->window(readId));
    if (!task || !runTask(port, task) || task->state() != WDevTaskRd::StRead)
        return false;
    w->slWinClose(readId);
    return true;
}

} // namespace harness

#endif // HARNESS_READTASK_H
