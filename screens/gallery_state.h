// The CG and scene gallery's viewer and the scene it replays. Placeholder until
// the gallery is built.
#pragma once

class GalleryState {
public:
    GalleryState();
    virtual ~GalleryState();
    GalleryState(const GalleryState&) = delete;
    GalleryState& operator=(const GalleryState&) = delete;

    // Ends a replayed scene when its script returns.
    int ClearReplayScene(const char* scriptName);
};
