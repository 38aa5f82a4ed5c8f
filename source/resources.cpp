#include "source/resources.h"

#include <QtGlobal>

#include <mutex>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initImages()
{
    Q_INIT_RESOURCE(images);
}

void initResources()
{
    static std::once_flag once;
    std::call_once(once, initImages);
}
