/*
 * Builds and destroys the box purely through its members' own defaults.
 */
#include "game/ui/confirm_box.h"

ConfirmBox::ConfirmBox() = default;
ConfirmBox::~ConfirmBox() = default;
