/*
 * Puts a solid picture on the stage in two halves, a filled texture slot and a layer sprite.
 * PutLayerPicture finds the sprite through LayerSprite and fills the matching slot through
 * FillImageSlot, and only then shows, places and sizes the sprite. A call that returns 0 has
 * therefore not touched the sprite.
 */
#include "tests/support/stage_pictures.h"

namespace testsupport {

int FillImageSlot(GameSystem& game, int slot, int width, int height, u32 rgb) {
    GraphicsManager& g = game.graphicsManager;
    // Sizes are checked while still signed: as u32, -1 would become a huge width.
    if (width <= 0 || height <= 0 ||
        !g.CreateTexture(slot, u32(width), u32(height), TEXTURE_FORMAT_A8R8G8B8, TEXTURE_POOL_MANAGED))
        return 0;
    return g.GetTexture(slot)->Fill(u8(rgb >> 16), u8(rgb >> 8), u8(rgb), 255);
}

Sprite* LayerSprite(GameSystem& game, int layerSet, int layer, int index) {
    if (layerSet < 0 || layerSet >= kLayerSetCount) return nullptr;
    LayerBank* bank = game.layerSets[layerSet].GetBank(layer);
    if (!bank || index < 0 || index >= kLayerBankSprites) return nullptr;
    // A bank splits its sprites over two arrays; index kLayerMainSprites is furtherSprites[0].
    return index < kLayerMainSprites ? &bank->mainSprites[index] : &bank->furtherSprites[index - kLayerMainSprites];
}

int PutLayerPicture(GameSystem& game, int layerSet, int layer, int index, float x, float y, int width, int height,
                    u32 rgb) {
    Sprite* sprite = LayerSprite(game, layerSet, layer, index);
    const int slot = LayerImageSlot(layerSet, layer, index);
    if (!sprite || slot < 0 || !FillImageSlot(game, slot, width, height, rgb)) return 0;
    game.layerSets[layerSet].GetBank(layer)->SetShown(index, 1);
    sprite->SetPosition(x, y, 0);
    sprite->SetRect(0, 0, width, height);
    return 1;
}

}  // namespace testsupport
