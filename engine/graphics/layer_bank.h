// One layer of the stage: ten sprites with their cell-changed flags. Placeholder
// until the layers are built: nothing is shown, nothing moves.
#pragma once
#include "host/sys/types.h"

constexpr int kLayerBankSprites = 10;

class LayerBank {
public:
    LayerBank();
    virtual ~LayerBank();
    LayerBank(const LayerBank&) = delete;
    LayerBank& operator=(const LayerBank&) = delete;

    // 1 while a shown sprite moves, 100 when a frame-animation cell changed, else 0.
    int Update(u32 now, int finish);
    int TakeCellChanged(int index, int clear);
    // The current cell's picture name; null when the sprite is not shown.
    const char* GetCellName(int index) const;
};
