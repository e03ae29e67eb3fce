/*
 * Ties fifteen banks to one flag table and one picture table, both indexed by layer number, and
 * draws them as a stage. Draw tests a layer's flag row first and then passes its bank the first
 * image slot and the row of picture offsets. TakeSnapshot reads the same tables, so what it
 * records matches the place where the sprite comes to rest.
 */
#include "engine/graphics/layer_set.h"

#include <cstring>

#include "engine/graphics/graphics_manager.h"

namespace {

bool InRange(int v, int count) { return v >= 0 && v < count; }

// Front layer 9 first, then 8 to 5, then 10 to 14.
constexpr i32 kInitialFrontOrder[kFrontLayerCount] = {4, 3, 2, 1, 0, 5, 6, 7, 8, 9};

}  // namespace

int LayerImageSlot(int layerSet, int layer, int index) {
    if (!InRange(layerSet, kLayerSetCount) || !InRange(layer, kLayerCount) || !InRange(index, kLayerBankSprites))
        return -1;
    // Set 1, layer 6, index 3 gives 450 + 180 + 3 = 633. The highest slot is 1350 + 420 + 9 =
    // 1779, well inside the 4096 image textures.
    return layerSet * kLayerSetSlotBlock + layer * kLayerSlotBlock + index;
}

// Back bank i takes row i and front bank k row 5 + k. This pairing must hold, because LayerShown
// and Draw look up rows by layer number without asking the bank.
LayerSet::LayerSet()
    : backBanks{{shownFlags[0]}, {shownFlags[1]}, {shownFlags[2]}, {shownFlags[3]}, {shownFlags[4]}},
      frontBanks{{shownFlags[5]},  {shownFlags[6]},  {shownFlags[7]},  {shownFlags[8]},  {shownFlags[9]},
                 {shownFlags[10]}, {shownFlags[11]}, {shownFlags[12]}, {shownFlags[13]}, {shownFlags[14]}} {
    // A bank left out of the lists above would still compile, using the default constructor and
    // flags of its own, and its row here would stay zero.
    static_assert(kBackLayerCount == 5 && kFrontLayerCount == 10, "one flag row per bank");
    std::memcpy(frontOrder, kInitialFrontOrder, sizeof frontOrder);
}

bool LayerSet::LayerShown(int layer) const { return InRange(layer, kLayerCount) && AnyShown(shownFlags[layer]); }

LayerSet::~LayerSet() = default;

LayerBank* LayerSet::GetBank(int layer) {
    return const_cast<LayerBank*>(static_cast<const LayerSet*>(this)->GetBank(layer));
}

const LayerBank* LayerSet::GetBank(int layer) const {
    if (!InRange(layer, kLayerCount)) return nullptr;
    return layer < kFirstFrontLayer ? &backBanks[layer] : &frontBanks[layer - kFirstFrontLayer];
}

LayerImageEntry* LayerSet::GetEntry(int layer, int index) {
    // Accepts the whole block of 30, while LayerImageSlot stops at index 9.
    if (!InRange(layer, kLayerCount) || !InRange(index, kLayerSlotBlock)) return nullptr;
    return &imageNames[layer][index];
}

int LayerSet::FrontLayerAt(int position) const {
    // The stored bank number is checked here because SetFrontOrder copies its table unexamined. A
    // bank listed twice is drawn twice, and one left out is not drawn.
    if (!InRange(position, kFrontLayerCount) || !InRange(frontOrder[position], kFrontLayerCount)) return -1;
    return kFirstFrontLayer + frontOrder[position];
}

int LayerSet::SetFrontOrder(const i32 order[kFrontLayerCount]) {
    if (!order) return 0;
    // The size comes from the member: order is a pointer in spite of its array notation, so its
    // own sizeof would be too small.
    std::memcpy(frontOrder, order, sizeof frontOrder);
    return 1;
}

int LayerSet::TakeSnapshot(int layer, LayerSnapshot* out) const {
    const LayerBank* bank = GetBank(layer);
    if (!bank || !out) return 0;
    LayerSnapshot s;
    s.state.Reset(1);
    if (bank->shown[0]) {
        const LayerImageEntry& entry = imageNames[layer][0];
        std::memcpy(s.name, entry.name, sizeof s.name);
        // All 32 bytes were copied, so the last is forced to zero in case the name filled the
        // field.
        s.name[sizeof s.name - 1] = '\0';
        bank->mainSprites[0].GetFinalState(&s.state);
        // Adds the offsets as LayerBank::Draw does: a final x of 100 with xOffset -20 is recorded
        // as 80.
        s.state.x += float(entry.xOffset);
        s.state.y += float(entry.yOffset);
    }
    *out = s;
    return 1;
}

int LayerSet::Draw(GraphicsManager& graphics, int layerSet, ScreenOffset offset) const {
    if (!InRange(layerSet, kLayerSetCount)) return 0;
    // A bank that shows nothing draws nothing: its own page is not touched.
    for (int layer = 0; layer < kBackLayerCount; ++layer)
        if (AnyShown(shownFlags[layer]))
            backBanks[layer].Draw(graphics, LayerImageSlot(layerSet, layer, 0), imageNames[layer], offset);
    // The extra sprite has no shown flag, so it is passed on at every draw. Its place between the
    // two loops puts it over the back layers and under the front ones.
    DrawSpriteState(graphics, SPRITE_SOURCE_MOVIE, layerSet, extraSprite.current, offset);
    for (int position = 0; position < kFrontLayerCount; ++position) {
        const int layer = FrontLayerAt(position);
        if (layer < 0 || !AnyShown(shownFlags[layer])) continue;
        GetBank(layer)->Draw(graphics, LayerImageSlot(layerSet, layer, 0), imageNames[layer], offset);
    }
    return 1;
}
