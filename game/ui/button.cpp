#include "game/ui/button.h"

Button::Button() = default;
Button::~Button() = default;

void SetButtonScreenSize(int, int) {}
