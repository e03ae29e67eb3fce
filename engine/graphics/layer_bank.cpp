#include "engine/graphics/layer_bank.h"

LayerBank::LayerBank() = default;
LayerBank::~LayerBank() = default;

int LayerBank::Update(u32, int) { return 0; }
int LayerBank::TakeCellChanged(int, int) { return 0; }
const char* LayerBank::GetCellName(int) const { return nullptr; }
