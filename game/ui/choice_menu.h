// The layout of the choice menu (section "SELECT"). Placeholder until it is built.
#pragma once

class ChoiceMenu {
public:
    ChoiceMenu();
    virtual ~ChoiceMenu();
    ChoiceMenu(const ChoiceMenu&) = delete;
    ChoiceMenu& operator=(const ChoiceMenu&) = delete;
};
