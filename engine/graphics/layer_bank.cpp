/*
 * Keeps ten sprites behind one index, with 0-4 landing in mainSprites and 5-9 in furtherSprites,
 * while the shown flags gate animation, drawing and most lookups. Update runs first in a frame and
 * latches a cell step in cellChanged; TakeCellToReload then consumes that flag and hands back the
 * name to load before Draw uses the slot. The flags are reached through a reference, so a table
 * passed in by a caller has to outlive the bank.
 */
#include "engine/graphics/layer_bank.h"

#include <cstring>

#include "engine/graphics/graphics_manager.h"

namespace {

bool InRange(int v, int count) { return v >= 0 && v < count; }

}  // namespace

bool AnyShown(const u32 (&shown)[kLayerBankSprites]) {
    u32 any = 0;
    for (u32 s : shown) any |= s;
    return any != 0;
}

// The reference is bound before ownShown_ is initialised, because shown is declared first; binding
// needs only the address, and the zeros are in place before the body runs.
LayerBank::LayerBank() : shown(ownShown_) {}

// The caller's flags are taken as they stand; nothing is cleared here.
LayerBank::LayerBank(u32 (&shownFlags)[kLayerBankSprites]) : shown(shownFlags) {}
LayerBank::~LayerBank() = default;

Sprite* LayerBank::GetSprite(int index, int onlyIfShown) {
    if (!InRange(index, kLayerMainSprites)) return nullptr;
    if (onlyIfShown && !shown[index]) return nullptr;
    return &mainSprites[index];
}

Sprite* LayerBank::GetExtraSprite(int index) {
    // The flag sits five places further on than the sprite: index 2 tests shown[7] and returns
    // furtherSprites[2].
    if (!InRange(index, kLayerBankSprites - kLayerMainSprites) || !shown[kLayerMainSprites + index]) return nullptr;
    return &furtherSprites[index];
}

Sprite* LayerBank::GetAnySprite(int index) { return const_cast<Sprite*>(ShownSprite(index)); }

const Sprite* LayerBank::ShownSprite(int index) const {
    if (!InRange(index, kLayerBankSprites) || !shown[index]) return nullptr;
    return index < kLayerMainSprites ? &mainSprites[index] : &furtherSprites[index - kLayerMainSprites];
}

int LayerBank::TakeCellChanged(int index, int clear) {
    if (!InRange(index, kLayerBankSprites)) return 0;
    const u32 changed = cellChanged[index];
    if (clear) cellChanged[index] = 0;
    return changed ? 1 : 0;
}

const char* LayerBank::GetCellName(int index) const {
    const Sprite* s = ShownSprite(index);
    return s ? s->GetCellName() : nullptr;
}

int LayerBank::SetShown(int index, u32 value) {
    if (!InRange(index, kLayerBankSprites)) return 0;
    shown[index] = value;
    return 1;
}

int LayerBank::SaveShown() {
    // shown refers to an array, so sizeof gives all ten flags, 40 bytes, and not the size of a
    // pointer.
    std::memcpy(savedShown, shown, sizeof shown);
    return 1;
}

int LayerBank::ShowCommand(u32 value, u32 command) {
    switch (command) {
        // Saving has to come before the fill below. A second save replaces the first, as just one
        // set of flags is kept.
        case SHOW_SAVE_AND_SET_ALL: SaveShown(); [[fallthrough]];
        case SHOW_SET_ALL:
            for (u32& s : shown) s = value;
            break;
        // The saved copy stays, so a restore can be repeated; before any save it is all zeros and
        // hides the whole bank.
        case SHOW_RESTORE: std::memcpy(shown, savedShown, sizeof shown); break;
        default: break;
    }
    return 1;
}

int LayerBank::Update(u32 now, int finish) {
    int result = 0;
    for (int i = 0; i < kLayerMainSprites; ++i) {
        if (!shown[i]) continue;
        const u32 r = mainSprites[i].Update(now, finish);
        if (r == kSpriteMoving) {
            result = kSpriteMoving;
        } else if (r == kSpriteCellStepped) {
            // The flag outlasts the result: if sprite 1 steps and sprite 3 then moves, the result
            // is 1 but cellChanged[1] still holds the step.
            cellChanged[i] = 1;
            result = kSpriteCellStepped;
        }
    }
    for (int i = kLayerMainSprites; i < kLayerBankSprites; ++i) {
        if (!shown[i]) continue;
        if (furtherSprites[i - kLayerMainSprites].Update(now, finish) == kSpriteCellStepped) {
            cellChanged[i] = 1;
            result = kSpriteCellStepped;
        }
    }
    return result;
}

bool LayerBank::IsStill(u32 now, u32* cellStep) const {
    for (int i = 0; i < kLayerBankSprites; ++i) {
        if (!shown[i]) continue;
        const Sprite& s = i < kLayerMainSprites ? mainSprites[i] : furtherSprites[i - kLayerMainSprites];
        if (!s.IsStill(now, cellStep)) return false;
    }
    return true;
}

const char* LayerBank::TakeCellToReload(int index, int bankResult) {
    // Both codes pass, since a moving sprite may have overwritten another's step in the result.
    // With any other result the flag is left set for a later call.
    if (bankResult != kSpriteMoving && bankResult != kSpriteCellStepped) return nullptr;
    // The flag is taken before the name is looked up, so a step of a sprite hidden meanwhile is
    // used up and gives null.
    if (!TakeCellChanged(index, 1)) return nullptr;
    return GetCellName(index);
}

int LayerBank::Draw(GraphicsManager& graphics, int firstSlot, const LayerImageEntry* entries,
                    ScreenOffset offset) const {
    for (int i = 0; i < kLayerMainSprites; ++i) {
        if (!shown[i]) continue;
        // Works on a copy: adding the offsets to current itself would shift the sprite further
        // with each draw.
        SpriteState state = mainSprites[i].current;
        if (entries) {
            state.x += float(entries[i].xOffset);
            state.y += float(entries[i].yOffset);
        }
        DrawSpriteState(graphics, SPRITE_SOURCE_IMAGE, firstSlot + i, state, offset);
    }
    for (int i = kLayerMainSprites; i < kLayerBankSprites; ++i) {
        if (!shown[i]) continue;
        DrawSpriteState(graphics, SPRITE_SOURCE_IMAGE, firstSlot + i, furtherSprites[i - kLayerMainSprites].current,
                        offset);
    }
    return 1;
}
