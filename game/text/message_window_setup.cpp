// The message window's set-up from "_system": its pictures, section
// MESSAGEWINDOW into the message text, the window buttons at the start of the
// widget list, the word list and the two text textures.
#include "game/text/message_window_setup.h"

#include <cstdio>

#include "engine/platform/text_utils.h"
#include "game/game_system.h"

// Loads a message window by number: its pictures, then on request its configuration section, then
// the font and size of the two text textures. The configuration fills messageText, places the
// window and bar sprites, and rebuilds the widget list from the button keys. The font can only be
// applied after that, because the section and the player's choice decide it. Small helpers build
// section and picture names, split button values and compute the bar's two places, which the
// sliding code uses as well.
const WindowButtonKey kWindowButtonKeys[kWindowButtonKeyCount] = {
    {"TWB_CLOSE", UI_WINDOW_CLOSE, 0},
    {"TWB_AUTO", UI_WINDOW_AUTO, 0},
    {"TWB_SKIP", UI_WINDOW_SKIP, 0},
    {"TWB_JUMP", UI_WINDOW_JUMP, 0},
    {"TWB_RETURN", UI_WINDOW_RETURN, 0},
    {"TWB_BACKLOG", UI_WINDOW_BACKLOG, 0},
    {"TWB_SYSTEM", UI_WINDOW_SYSTEM, 0},
    {"TWB_SYSTEM2", UI_WINDOW_SYSTEM, 0},
    {"TWB_VOICE", UI_WINDOW_VOICE, 0},
    {"TWB_SAVE", UI_WINDOW_SAVE, 0},
    {"TWB_LOAD", UI_WINDOW_LOAD, 0},
    {"TWB_QSAVE", UI_WINDOW_QSAVE, 0},
    {"TWB_QLOAD", UI_WINDOW_QLOAD, 0},
    {"TWB_MENU", UI_WINDOW_MENU, 0},
    {"TWB_TITLE", UI_WINDOW_TITLE, 0},
    {"TWB_EXIT", UI_WINDOW_EXIT, 0},
    {"TWB_SCENE_BACK", UI_WINDOW_SCENE_BACK, 0},
    {"TWB_SHOTCAMERA", UI_WINDOW_SHOTCAMERA, 1},
};

namespace {

const char kSection[] = "MESSAGEWINDOW";
const char kVulgarWordResource[] = "_vulgarword";
const char kVulgarWordSection[] = "VULGARWORD";
constexpr size_t kButtonValueSize = 1024;

// A picture of the window and the texture slot it is loaded into.
struct WindowImage {
    const char* name;
    int slot;
    u8 numbered;  // window N loads "<name>NN"
};
// The screen frame is not numbered, so all windows share one picture; the others change with the
// window number.
const WindowImage kWindowImages[] = {
    {"sys_window_base", kWindowBaseSlot, 1}, {"sys_window_frame", kWindowFrameSlot, 1},
    {"sys_click_wait", kClickWaitSlot, 1},   {"sys_window_button", kWindowButtonSlot, 1},
    {"sys_window_menu", kWindowMenuSlot, 1}, {"sys_screen_frame", kScreenFrameSlot, 0},
};

// The configuration's u16 into a signed field: negative positions wrap as the
// format has them.
void GetI16(ConfigFile& config, const char* section, const char* key, i16* out) {
    // The field changes only when the key was read, so a missing key keeps the value it had. A
    // stored 65516 becomes -20.
    u16 value = u16(*out);
    if (config.GetU16(section, key, &value)) *out = i16(value);
}

}  // namespace

// The value is a comma list of eight numbers. "1,0,620,8,0,0,32,32" is a present button with
// placement 0 at (620, 8), showing the 32 by 32 cell at (0, 0). Returns 0 for a null or empty
// value, with the entry cleared, and also for an entry whose first number is 0.
int ParseWindowButton(const char* value, WindowButtonEntry* out) {
    *out = WindowButtonEntry{};
    if (!value || !value[0]) return 0;
    // The order of these pointers is the order of the numbers in the value; changing it changes
    // the format.
    i32* fields[] = {&out->present, &out->placement, &out->x,     &out->y,
                     &out->sourceX, &out->sourceY,   &out->width, &out->height};
    for (int i = 0; i < 8; ++i) GetTokenInt(value, i, ',', fields[i]);
    return out->present != 0;
}

// The braces hold whether the bar slides, then its shown point, then its hidden point just outside
// the screen. On a 1280 by 720 screen, a 400 by 40 bottom bar is shown at (880, 680) and hidden at
// (880, 720). Other types give all zeros, so slides is 0.
ButtonBarPlacement PlaceButtonBar(u16 type, i32 screenWidth, i32 screenHeight, i32 barWidth, i32 barHeight) {
    ButtonBarPlacement p{};
    switch (type) {
        case BAR_TOP: p = {1, 0, 0, 0, -barHeight}; break;
        case BAR_RIGHT: p = {1, screenWidth - barWidth, 0, screenWidth, 0}; break;
        case BAR_BOTTOM:
            p = {1, screenWidth - barWidth, screenHeight - barHeight, screenWidth - barWidth, screenHeight};
            break;
        case BAR_LEFT: p = {1, 0, screenHeight - barHeight, -barWidth, screenHeight - barHeight}; break;
        default: break;
    }
    return p;
}

// Window 0 uses the bare name "MESSAGEWINDOW", window 2 uses "MESSAGEWINDOW02"; numbers above 99
// simply take more digits.
int MessageWindowSection(int number, char* out, size_t outSize) {
    const int n = number == 0 ? std::snprintf(out, outSize, "%s", kSection)
                              : std::snprintf(out, outSize, "%s%02d", kSection, number);
    // snprintf returns the length it wanted to write, so a result of outSize or more means the
    // name was cut. A cut name could match the wrong section, so the buffer is emptied instead,
    // unless it has no room even for that.
    if (n < 0 || size_t(n) >= outSize) {
        if (outSize) out[0] = '\0';
        return 0;
    }
    return 1;
}

// Follows the same rule for pictures: "sys_window_base" with number 3 gives "sys_window_base03". A
// name that does not fit gives 0 and an empty buffer.
int MessageWindowImageName(const char* base, int number, char* out, size_t outSize) {
    const int n =
        number == 0 ? std::snprintf(out, outSize, "%s", base) : std::snprintf(out, outSize, "%s%02d", base, number);
    if (n < 0 || size_t(n) >= outSize) {
        if (outSize) out[0] = '\0';
        return 0;
    }
    return 1;
}

// Without readConfig the pictures and text textures are made again with the settings messageText
// already holds, and the widget list is left alone.
int GameSystem::LoadMessageWindow(int number, int readConfig) {
    for (const WindowImage& image : kWindowImages) {
        char name[kImageNameSize];
        // A name that did not fit is skipped, so nothing is loaded into that slot by this call.
        if (MessageWindowImageName(image.name, image.numbered ? number : 0, name, sizeof name))
            LoadImage(name, image.slot, RES_SYSTEM);
    }
    // Has to come before the loop below, which uses the font face, size and weight read here.
    if (readConfig) LoadMessageWindowConfig(number);
    MessageText& m = messageText;
    // The text and its edge get the same font and texture size, so one source rectangle cuts
    // matching pieces from both when the window is drawn.
    for (int slot : {kMessageTextSlot, kMessageEdgeSlot}) {
        if (TextTexture* text = graphicsManager.GetTextTexture(slot))
            text->SetFont(gameWindow.Handle(), m.fontFace, m.fontSize, 0, m.fontWeight);
        graphicsManager.CreateTextTexture(slot, windowSizes.designWidth, windowSizes.designHeight,
                                          TEXTURE_FORMAT_A8R8G8B8, TEXTURE_POOL_MANAGED);
    }
    return 1;
}

// Reads one section into messageText and finishes with the buttons and the word list. It places
// the window sprite but does not touch windowShown.
int GameSystem::LoadMessageWindowConfig(int number) {
    // The longest name is 13 letters plus at most 11 characters of number and the terminator, 25
    // bytes, so the call below cannot fail for lack of room.
    char section[32];
    MessageWindowSection(number, section, sizeof section);
    MessageText& m = messageText;
    ConfigFile& config = systemConfig;

    m.windowSprite.Reset(1);
    GetI16(config, section, "MW_DRAW_POS_X", &m.windowX);
    GetI16(config, section, "MW_DRAW_POS_Y", &m.windowY);
    // The section must give the window's size; without it the window is empty.
    i32 width = 0, height = 0;
    config.GetInt(section, "MW_DRAW_WIDTH", &width);
    config.GetInt(section, "MW_DRAW_HEIGHT", &height);
    // The same adjusted height that ShowMessageWindow slides to, so the loaded place and the
    // resting place agree.
    m.windowSprite.SetPosition(float(m.windowX), AdjustLayoutY(float(m.windowY)), 0.0f);
    m.windowSprite.SetRect(0, 0, width, height);
    // The window starts transparent. This also keeps ShowMessageWindow from taking it as already
    // in place, so a show plays its slide.
    m.windowSprite.SetAlphaAndMode(0.0f, 0);

    char face[kFontFaceSize];
    // Read into a local buffer first, so the face in use survives when the section names none.
    if (config.GetString(section, "TEXT_FONT_NAME", face, sizeof face)) CopyText(m.fontFace, sizeof m.fontFace, face);
    config.GetU16(section, "TEXT_FONT", &m.fontSize);
    config.GetU16(section, "TEXT_FONT_WEIGHT", &m.fontWeight);
    config.GetU16(section, "TEXT_LINE_MAX", &m.textLineMax);
    config.GetU16(section, "TEXT_MAX", &m.textMax);
    config.GetU16(section, "TEXT_FRONT_H", &m.textFrontH);
    config.GetU16(section, "TEXT_BACK_H", &m.textBackH);
    config.GetU16(section, "TEXT_BRACKETS_H", &m.textBracketsH);
    config.GetHex(section, "TEXT_COLOR", &m.textColour);
    config.GetHex(section, "TEXT_READ_COLOR", &m.readTextColour);
    // Has to follow the four limits above, because the column classes are built from the values
    // passed here.
    m.SetLineBreakParams(m.textMax, m.textFrontH, m.textBackH, m.textBracketsH);

    // The player's font choice wins over the configuration.
    if (m.userFontFace[0]) CopyText(m.fontFace, sizeof m.fontFace, m.userFontFace);
    // 0 means the player chose no size, and the configured one stays. Both overrides have to come
    // after the configuration reads, which would otherwise replace them.
    if (m.userFontSize) m.fontSize = u16(m.userFontSize);

    GetI16(config, section, "TEXT_DRAW_POS_X", &m.textX);
    GetI16(config, section, "TEXT_DRAW_POS_Y", &m.textY);
    GetI16(config, section, "TEXT_DRAW_NEXT", &m.lineStep);
    config.GetU8(section, "NP_DRAW_FLAG", &m.namePlateFlag);
    config.GetU8(section, "NAME_DRAW_TYPE", &m.nameDrawType);
    GetI16(config, section, "NP_DRAW_POS_X", &m.namePlateX);
    GetI16(config, section, "NP_DRAW_POS_Y", &m.namePlateY);
    GetI16(config, section, "NAME_DRAW_PLUS_X", &m.nameOffsetX);
    GetI16(config, section, "NAME_DRAW_PLUS_Y", &m.nameOffsetY);
    config.GetU16(section, "NP_DRAW_WIDTH", &m.namePlateWidth);
    config.GetU16(section, "NP_DRAW_HEIGHT", &m.namePlateHeight);
    config.GetU8(section, "CW_DRAW_PAT", &m.clickWaitCells);
    GetI16(config, section, "CW_DRAW_POS_X", &m.clickWaitX);
    GetI16(config, section, "CW_DRAW_POS_Y", &m.clickWaitY);
    config.GetU16(section, "CW_DRAW_WIDTH", &m.clickWaitWidth);
    config.GetU16(section, "CW_DRAW_HEIGHT", &m.clickWaitHeight);
    config.GetInt(section, "CW_DRAW_TIME", &m.clickWaitTime);
    // Goes into the system variables rather than messageText, since DrawMessageWindow checks it
    // there before drawing the face.
    config.GetU8(section, "FACE_WINDOW_FLAG", &variables.sys[SYS_FACE_WINDOW]);
    config.GetInt(section, "FACE_CMP_SIZE", &m.faceCompareSize);
    GetI16(config, section, "FACE_POS_X", &m.faceX);
    GetI16(config, section, "FACE_POS_Y", &m.faceY);

    LoadWindowButtons(number);
    m.vulgarWords.Load(kVulgarWordResource, kVulgarWordSection);
    config.GetHex(section, "VULGAR_WORD_COLOR", &m.vulgarWordColour);
    return 1;
}

// Sets up the bar in its hidden state and rebuilds the widget list with only the window's buttons.
int GameSystem::LoadWindowButtons(int number) {
    char section[32];
    MessageWindowSection(number, section, sizeof section);
    MessageText& m = messageText;
    ConfigFile& config = systemConfig;

    m.barSprite.Reset(1);
    config.GetU16(section, "TEXT_BUTTON_TYPE", &m.buttonBarType);
    config.GetU16(section, "TWM_WIDTH", &m.barWidth);
    config.GetU16(section, "TWM_HEIGHT", &m.barHeight);
    // Matches the hidden position and zero alpha given to the sprite below.
    m.barShown = 0;
    const ButtonBarPlacement bar =
        PlaceButtonBar(m.buttonBarType, windowSizes.designWidth, windowSizes.designHeight, m.barWidth, m.barHeight);
    m.barX = i16(bar.shownX);
    m.barY = i16(bar.shownY);
    // The hover area is the place the bar takes when shown, so moving the mouse there brings it
    // in.
    m.barHoverArea[0] = m.barX;
    m.barHoverArea[1] = m.barY;
    m.barHoverArea[2] = m.barWidth;
    m.barHoverArea[3] = m.barHeight;
    // Without a bar the sprite keeps its reset position: it never shows.
    if (bar.slides) m.barSprite.SetPosition(float(bar.hiddenX), float(bar.hiddenY), 0.0f);
    m.barSprite.SetRect(0, 0, m.barWidth, m.barHeight);
    m.barSprite.SetAlpha(0.0f);

    // Empties the whole list, so widgets of other screens have to be added after this call; the
    // window buttons must keep the first indexes.
    widgetCount = 0;
    // Two passes over the keys put the window's buttons before the bar's. With three on the window
    // and five on the bar, indexes 0 to 2 and 3 to 7 are drawn as two separate ranges.
    for (i32 placement : {kOnWindow, kOnBar}) {
        for (const WindowButtonKey& key : kWindowButtonKeys) {
            char value[kButtonValueSize];
            WindowButtonEntry entry;
            if (!config.GetString(section, key.key, value, sizeof value) || !ParseWindowButton(value, &entry)) continue;
            // Each pass takes only its own placement; a value that is neither of the two is never
            // added.
            if (entry.placement != placement) continue;
            ResetNextWidget();
            // The widget value is the base plus the placement, so all buttons of one placement
            // share a value and SetWindowButtonAlpha can change them together. The sprite passed
            // is the one the button sits on, the window's or the bar's.
            AddButton(entry.x, entry.y, entry.sourceX, entry.sourceY, entry.width, entry.height, kWindowButtonKind,
                      kWindowButtonCellLayout, kWindowButtonHitMode, kWindowButtonSlot,
                      u16(kWindowButtonValueBase + placement), key.eventCode, SCREEN_SLOT_MESSAGE,
                      placement == kOnWindow ? &m.windowSprite : &m.barSprite, 0);
            SetWidgetSound(key.silent ? kButtonSoundSetNamed : kWindowButtonSoundSet, nullptr, nullptr, 1);
        }
        // Taken between the passes, when the list holds just the buttons on the window.
        if (placement == kOnWindow) m.windowOnlyButtonCount = u16(widgetCount);
    }
    m.windowButtonCount = u16(widgetCount);
    return 1;
}

// Looks only at the window buttons at the start of the list, so a widget further on with the same
// value keeps its alpha. The second bound keeps the index inside the widget array.
int GameSystem::SetWindowButtonAlpha(u16 value, float alpha) {
    for (int i = 0; i < messageText.windowButtonCount && i < kWidgetCount; ++i)
        if (widgets[i].value == value) widgets[i].sprite.SetAlpha(alpha);
    return 1;
}

// With a normal height of 600 and a wide height of 450, a y of 300 becomes 450. In any other mode
// y comes back unchanged.
float GameSystem::AdjustLayoutY(float y) {
    // The 4:3 list of a wide game shows the wide layout letterboxed: its window
    // sits lower by the difference of the two heights.
    if (windowSizes.wideMode && variables.sys[SYS_WINDOW_ASPECT] == 0)
        return y + float(windowSizes.normalDefault.height) - float(windowSizes.wideDefault.height);
    return y;
}
