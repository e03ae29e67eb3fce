// The sound device, the music streamer and the five sound buffers. Placeholder
// until sound is built: the game runs silent.
#pragma once
#include "host/window/window.h"

class SoundManager {
public:
    SoundManager();
    virtual ~SoundManager();
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    int Init(host::window::WindowHandle window);
    void Release();
};
