// A movie played in a child window over the whole game window. Placeholder
// until movies are built: it never plays.
#pragma once
#include "host/sys/types.h"

class WindowedMoviePlayer {
public:
    WindowedMoviePlayer();
    virtual ~WindowedMoviePlayer();
    WindowedMoviePlayer(const WindowedMoviePlayer&) = delete;
    WindowedMoviePlayer& operator=(const WindowedMoviePlayer&) = delete;

    void ClearFields();
    int Stop();
    void Release();
    u32 IsPlaying() const { return 0; }
};
