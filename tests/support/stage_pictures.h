// Pictures put straight into a game's stage for whole-game tests, without the
// picture loader: a solid texture in a numbered image slot, and a layer sprite
// shown, placed and sized to it.
//
//   testsupport::PutLayerPicture(game, 0, 0, 0, 0, 0, 800, 600, 0x202020);
//   testsupport::PutLayerPicture(game, 0, 7, 0, 100, 50, 64, 64, 0xFF0000);
#pragma once
#include "game/game_system.h"
#include "host/sys/types.h"

namespace testsupport {

// An opaque width x height texture of colour 0xRRGGBB in the slot; 1 when made.
int FillImageSlot(GameSystem& game, int slot, int width, int height, u32 rgb);
// The same in the slot of (layer set, layer 0-14, index 0-9), with that sprite
// shown, at (x, y) and its source rectangle the whole picture. 0 outside the
// layers or when the texture cannot be made.
int PutLayerPicture(GameSystem& game, int layerSet, int layer, int index, float x, float y, int width, int height,
                    u32 rgb);
// The sprite of (layer set, layer, index), shown or not; null outside.
Sprite* LayerSprite(GameSystem& game, int layerSet, int layer, int index);

}  // namespace testsupport
