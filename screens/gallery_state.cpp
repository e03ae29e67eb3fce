/*
 * Clearing or setting a replay scene and loading the gallery layout answer 1 and change nothing.
 */
#include "screens/gallery_state.h"

#include "game/game_system.h"

GalleryState::GalleryState() = default;
GalleryState::~GalleryState() = default;

int GalleryState::ClearReplayScene(const char*) { return 1; }
int GalleryState::SetReplayScene(const char*) { return 1; }

int GameSystem::LoadGalleryLayout() { return 1; }
