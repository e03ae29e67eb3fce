// The layout of the choice menu, read from section "SELECT" of "_system", and
// the picture, text texture and widget values its items are built with.
#pragma once
#include "host/sys/types.h"

class ConfigFile;

constexpr int kChoiceImageSlot = 2148;
constexpr int kChoiceTextTexture = 25;
constexpr u32 kChoiceItemValue = 0x200;
constexpr u32 kChoiceItemCode = 0x100100;
constexpr int kChoiceItemSoundSet = 5;
constexpr u16 kChoiceDefaultFontSize = 24;
// An item field and the text and label inside it, terminators included.
constexpr size_t kChoiceFieldSize = 1024;
constexpr size_t kChoicePartSize = 256;
constexpr int kChoiceTextCentred = 1;
constexpr int kChoiceTextRight = 2;

class ChoiceMenu {
public:
    ChoiceMenu();
    virtual ~ChoiceMenu();
    ChoiceMenu(const ChoiceMenu&) = delete;
    ChoiceMenu& operator=(const ChoiceMenu&) = delete;

    // The keys of section "SELECT"; a missing key keeps its value.
    void ReadLayout(ConfigFile& config);

    u16 width = 0;
    u16 height = 0;
    u16 posY = 0;
    i16 nextX = 0;
    i16 nextY = 0;  // gap added to the height between items
    u16 textType = 0;
    u16 textFontSize = kChoiceDefaultFontSize;
    i16 textPlusX = 0;
    i16 textPlusY = 0;
};

// The top of the first of n stacked items (integer halves rounded down).
i32 ChoiceStackTop(int n, i32 posY, i32 height, i32 nextY);
// The x of an item's text inside its strip of the text texture.
i32 ChoiceTextX(const ChoiceMenu& menu, size_t textBytes);
