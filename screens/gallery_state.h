// The CG and scene gallery's viewer and the scene it replays. Placeholder until
// the gallery is built.
#pragma once
#include "host/sys/types.h"

class GalleryState {
public:
    GalleryState();
    virtual ~GalleryState();
    GalleryState(const GalleryState&) = delete;
    GalleryState& operator=(const GalleryState&) = delete;

    // Ends a replayed scene when its script returns.
    int ClearReplayScene(const char* scriptName);
    // Remembers the scene being replayed from the gallery.
    int SetReplayScene(const char* scriptName);

    u32 viewerState = 0;   // non-zero while a picture is viewed
    i32 musicButton = -1;  // the widget of the music playing, -1 none
};
