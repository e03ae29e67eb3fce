// A stage: five back layers and ten front layers of sprites. Placeholder until
// the layers are built.
#pragma once
#include "engine/graphics/layer_bank.h"

constexpr int kBackLayerCount = 5;
constexpr int kFrontLayerCount = 10;
constexpr int kLayerSetCount = 4;

class LayerSet {
public:
    LayerSet();
    virtual ~LayerSet();
    LayerSet(const LayerSet&) = delete;
    LayerSet& operator=(const LayerSet&) = delete;

    LayerBank backBanks[kBackLayerCount];    // layers 0-4
    LayerBank frontBanks[kFrontLayerCount];  // layers 5-14
};
