// The screen flash and quake. Placeholder until they are built.
#pragma once

class ScreenEffects {
public:
    ScreenEffects();
    virtual ~ScreenEffects();
    ScreenEffects(const ScreenEffects&) = delete;
    ScreenEffects& operator=(const ScreenEffects&) = delete;
};
