#include "game/ui/choice_menu.h"

ChoiceMenu::ChoiceMenu() = default;
ChoiceMenu::~ChoiceMenu() = default;
