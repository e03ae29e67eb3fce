// A stage: five back layers and ten front layers of sprites, one extra sprite
// for a movie or a gallery picture, the order in which the front layers are
// drawn, and which picture each layer sprite shows. Layers 0-4 are the back
// layers, front layer k (0-9) is layer 5 + k.
#pragma once
#include "engine/graphics/layer_bank.h"
#include "engine/graphics/layer_record.h"
#include "engine/graphics/sprite.h"
#include "engine/graphics/sprite_draw.h"
#include "host/sys/types.h"

class GraphicsManager;

constexpr int kBackLayerCount = 5;
constexpr int kFrontLayerCount = 10;
constexpr int kLayerCount = kBackLayerCount + kFrontLayerCount;
constexpr int kFirstFrontLayer = kBackLayerCount;
constexpr int kLayerSetCount = 4;
// Each layer owns a block of image slots; only the first ten hold its sprites'
// pictures, the image-name table keeps the block's width.
constexpr int kLayerSlotBlock = 30;
constexpr int kLayerSetSlotBlock = kLayerCount * kLayerSlotBlock;

// The image slot of a layer sprite: set x 450 + layer x 30 + index; -1 outside
// sets 0-3, layers 0-14 and indexes 0-9.
int LayerImageSlot(int layerSet, int layer, int index);

class LayerSet {
public:
    LayerSet();
    virtual ~LayerSet();
    LayerSet(const LayerSet&) = delete;
    LayerSet& operator=(const LayerSet&) = delete;

    // Layer 0-14; null outside.
    LayerBank* GetBank(int layer);
    const LayerBank* GetBank(int layer) const;
    // Layer 0-14, index 0-29; null outside.
    LayerImageEntry* GetEntry(int layer, int index);
    // The layer drawn at a front position (0-9, farthest first); -1 when the
    // position or the bank stored there is outside the table.
    int FrontLayerAt(int position) const;
    // All ten front positions at once, as the script's table gives them.
    int SetFrontOrder(const i32 order[kFrontLayerCount]);

    // The backlog's record of a layer: entry 0's name and the final state of
    // main sprite 0 moved by that entry's offsets; a hidden sprite gives an
    // empty name and the default state. 0 for a layer outside 0-14.
    int TakeSnapshot(int layer, LayerSnapshot* out) const;

    // The back layers in order, the extra sprite with the movie slot numbered as
    // this set is (0-3), then the front layers in the front order; image slots
    // as LayerImageSlot gives them. 0 for a set number outside 0-3.
    int Draw(GraphicsManager& graphics, int layerSet, ScreenOffset offset) const;
    // 1 when the layer's bank shows any sprite; reads the flag table alone.
    bool LayerShown(int layer) const;

    // The banks' shown flags, layer by layer: the banks lie kilobytes apart
    // and most show nothing, so the walks each frame look here first.
    u32 shownFlags[kLayerCount][kLayerBankSprites] = {};
    LayerBank backBanks[kBackLayerCount];    // layers 0-4
    LayerBank frontBanks[kFrontLayerCount];  // layers 5-14
    Sprite extraSprite;
    i32 frontOrder[kFrontLayerCount];
    LayerImageEntry imageNames[kLayerCount][kLayerSlotBlock];
    LayerImageEntry extraEntry;
};
