// A buffer's state behind its handle. Internal to host/sound.
#pragma once
#include <memory>
#include <vector>

#include "host/sound/detail/device_core.h"
#include "host/sound/sound.h"

namespace host::sound {

struct Buffer::State {
    std::shared_ptr<DeviceCore> core;
    detail::Voice voice;
    // A lock hands out a copy of the range; Unlock writes it back under the
    // mixer's lock, so the mixer never reads a half-written region.
    bool locked = false;
    u32 lockOffset = 0;
    std::vector<u8> lockCopy;
    u32 lockBytes1 = 0;
};

}  // namespace host::sound
