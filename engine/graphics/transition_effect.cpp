#include "engine/graphics/transition_effect.h"

TransitionEffect::TransitionEffect() = default;
TransitionEffect::~TransitionEffect() = default;

int TransitionEffect::Update(u32, int, GraphicsDevice*, int) { return 0; }
void TransitionEffect::FreeBuffers() {}
