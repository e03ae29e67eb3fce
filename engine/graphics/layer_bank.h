// One layer of the stage: five main sprites, which scripts address, and five
// further sprites for frame-animation cells, each with its shown, saved-shown
// and cell-changed flag. A sprite that is not shown is neither drawn nor animated.
#pragma once
#include "engine/graphics/layer_record.h"
#include "engine/graphics/sprite.h"
#include "engine/graphics/sprite_draw.h"
#include "host/sys/types.h"

class GraphicsManager;

constexpr int kLayerBankSprites = 10;
constexpr int kLayerMainSprites = 5;

enum LayerShowCommand : u32 {
    SHOW_SET_ALL = 256,
    SHOW_SAVE_AND_SET_ALL = 257,
    SHOW_RESTORE = 512,
};

// What Sprite::Update and LayerBank::Update report.
constexpr int kSpriteMoving = 1;
constexpr int kSpriteCellStepped = 100;

class LayerBank {
public:
    // Shown flags of its own.
    LayerBank();
    // Shown flags kept in the caller's table, where a walk over many banks
    // finds them together instead of one page per bank.
    LayerBank(u32 (&shownFlags)[kLayerBankSprites]);
    virtual ~LayerBank();
    LayerBank(const LayerBank&) = delete;
    LayerBank& operator=(const LayerBank&) = delete;

    // Indexes are checked: outside their range the result is 0 or null and
    // nothing changes.
    // Main sprite 0-4; null when onlyIfShown is set and it is hidden.
    Sprite* GetSprite(int index, int onlyIfShown);
    // Further sprite 5 + index (index 0-4) when it is shown, else null.
    Sprite* GetExtraSprite(int index);
    // 0-4 as GetSprite with onlyIfShown, 5-9 as GetExtraSprite.
    Sprite* GetAnySprite(int index);
    int TakeCellChanged(int index, int clear);
    // The name of the cell shown now; null when the sprite is not shown.
    const char* GetCellName(int index) const;
    int SetShown(int index, u32 value);
    int SaveShown();
    // A LayerShowCommand; other codes do nothing. Always 1.
    int ShowCommand(u32 value, u32 command);

    // 1 when a shown main sprite still moves, 100 when a shown sprite stepped to
    // another cell, 0 when neither; the last main sprite to report wins, the
    // further sprites only report cells.
    int Update(u32 now, int finish);
    // Every shown sprite is still (Sprite::IsStill, with cellStep as there).
    bool IsStill(u32 now, u32* cellStep = nullptr) const;
    // After an Update that gave bankResult: the cell name to load into the
    // sprite's image slot when its cell changed, the flag cleared as it is
    // taken, so that every step is loaded once, whichever sprite reported last.
    // Null when there is nothing to load.
    const char* TakeCellToReload(int index, int bankResult);

    // The shown main sprites moved by their entries' offsets (entries 0-4; null:
    // none), with image slots first 0-4, then the shown further sprites as they
    // are, with slots first + 5-9.
    int Draw(GraphicsManager& graphics, int firstSlot, const LayerImageEntry* entries, ScreenOffset offset) const;

    Sprite mainSprites[kLayerMainSprites];                         // indexes 0-4
    Sprite furtherSprites[kLayerBankSprites - kLayerMainSprites];  // indexes 5-9
    u32 (&shown)[kLayerBankSprites];
    u32 savedShown[kLayerBankSprites] = {};
    u32 cellChanged[kLayerBankSprites] = {};

private:
    const Sprite* ShownSprite(int index) const;

    u32 ownShown_[kLayerBankSprites] = {};
};

// 1 when any of the flags is set.
bool AnyShown(const u32 (&shown)[kLayerBankSprites]);
