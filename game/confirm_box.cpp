/*
 * Defines the box's constructor and destructor, both defaulted.
 */
#include "game/confirm_box.h"

ConfirmBox::ConfirmBox() = default;
ConfirmBox::~ConfirmBox() = default;
