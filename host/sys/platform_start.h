// The platform library's parts (video, audio) are started and stopped through
// calls that are not safe from two threads at once; the sound device opens on
// a thread of its own while the window starts. Every module that starts or
// stops such a part holds this lock around the call.
#pragma once
#include <mutex>

namespace host::sys {

std::mutex& PlatformStartLock();

}  // namespace host::sys
