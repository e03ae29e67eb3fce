#include "engine/graphics/layer_set.h"

LayerSet::LayerSet() = default;
LayerSet::~LayerSet() = default;
