/*
 * Reads the choice menu's layout from the configuration and works out from it where the stack of
 * items starts and where each text sits in its strip.
 */
#include "game/ui/choice_menu.h"

#include "engine/resources/config_file.h"

namespace {

const char kSelectSection[] = "SELECT";

// Goes through u16 and back, so the bit pattern 0xFFFE comes out as -2.
void ReadI16(ConfigFile& config, const char* key, i16* out) {
    u16 value = static_cast<u16>(*out);
    if (config.GetU16(kSelectSection, key, &value)) *out = static_cast<i16>(value);
}

// Halves as an arithmetic shift does them: toward minus infinity.
i32 Half(i32 v) { return v >> 1; }

}  // namespace

ChoiceMenu::ChoiceMenu() = default;
ChoiceMenu::~ChoiceMenu() = default;

void ChoiceMenu::ReadLayout(ConfigFile& config) {
    config.GetU16(kSelectSection, "SELECT_WIDTH", &width);
    config.GetU16(kSelectSection, "SELECT_HEIGHT", &height);
    config.GetU16(kSelectSection, "SELECT_POSY", &posY);
    ReadI16(config, "SELECT_NEXT_X", &nextX);
    ReadI16(config, "SELECT_NEXT_Y", &nextY);
    config.GetU16(kSelectSection, "SELECT_TEXT_TYPE", &textType);
    config.GetU16(kSelectSection, "SELECT_TEXT_FONT_SIZE", &textFontSize);
    ReadI16(config, "SELECT_TEXT_PLUS_X", &textPlusX);
    ReadI16(config, "SELECT_TEXT_PLUS_Y", &textPlusY);
}

// With posY 300, height 40 and nextY 10, one item starts at 280, two at 300 - 40 - 20 = 240 and
// three at 300 - 10 - 40 - 5 = 245.
i32 ChoiceStackTop(int n, i32 posY, i32 height, i32 nextY) {
    if (n <= 1) return posY - Half(height);
    // Not centred exactly for odd counts; game layouts are made for it.
    return posY - (n - 2) * nextY - (n / 2) * height - ((n & 1) ? Half(nextY) : Half(height));
}

// Each byte counts as half the font size: 10 bytes at size 24 are 120 wide, so centred in 400 they
// start at 140 plus textPlusX.
i32 ChoiceTextX(const ChoiceMenu& menu, size_t textBytes) {
    const i32 w = menu.width;
    const i32 textWidth = static_cast<i32>(textBytes) * Half(menu.textFontSize);
    switch (menu.textType) {
        case kChoiceTextCentred: return Half(w - textWidth) + menu.textPlusX;
        case kChoiceTextRight: return menu.textPlusX - textWidth + w;
        default: return menu.textPlusX;
    }
}
