#include "engine/graphics/screen_effects.h"

ScreenEffects::ScreenEffects() = default;
ScreenEffects::~ScreenEffects() = default;
