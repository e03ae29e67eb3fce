/*
 * Hands every caller the same mutex, a function-local static.
 */
#include "host/sys/platform_start.h"

namespace host::sys {

std::mutex& PlatformStartLock() {
    static std::mutex lock;
    return lock;
}

}  // namespace host::sys
