// The one pending wait of the script or of the message window's auto mode:
// its kind, when it started and how long or how far it runs. Starting a wait
// replaces the pending one; a wait is never saved.
#pragma once
#include "host/sys/types.h"

// What a wait lasts for; 0 is no wait.
enum WaitKind : u32 {
    WAIT_NONE = 0,
    WAIT_TIME = 1,
    WAIT_TIME_NOSKIP = 2,
    WAIT_AUTO_VOICE = 3,
    WAIT_AUTO_DELAY = 4,
    WAIT_MUSIC_TIME = 5,
    WAIT_BUFFER0 = 6,
    WAIT_BUFFER1 = 7,
    WAIT_BUFFER2 = 8,
    WAIT_BUFFER3 = 9,
    WAIT_MOVIE = 10,
    WAIT_MOVIE_NOSKIP = 11,
    WAIT_CLICK = 12,
    WAIT_FLASH = 13,
    WAIT_QUAKE = 14,
};

class WaitManager {
public:
    WaitManager();
    virtual ~WaitManager();
    WaitManager(const WaitManager&) = delete;
    WaitManager& operator=(const WaitManager&) = delete;

    void Clear();
    void Start(u32 waitKind, u32 waitStartTime, u32 waitParameter);

    u32 kind = WAIT_NONE;
    u32 startTime = 0;
    u32 parameter = 0;  // a duration, a delay or a play time, by kind
};
