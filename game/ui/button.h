// One button widget of the widget list. Placeholder until it is built.
#pragma once

class Button {
public:
    Button();
    virtual ~Button();
    Button(const Button&) = delete;
    Button& operator=(const Button&) = delete;
};

// The design size the buttons convert the mouse against.
void SetButtonScreenSize(int width, int height);
