/*
 * Taking a photo or stepping through the album just answers 0.
 */
#include "screens/photo_list.h"

PhotoList::PhotoList() = default;
PhotoList::~PhotoList() = default;

#include "game/game_system.h"

int GameSystem::TakePhoto() { return 0; }
int GameSystem::StepAlbumPhoto(int) { return 0; }
