// The message window's state: the current page, the line-break settings, font,
// positions and colours of the window, the reveal of the page, the text and
// auto speeds, the skip and auto switches, the player names, the one-shot face
// key and the words that are coloured. Also the layout of a script text into
// lines with the Japanese line-break rules.
#pragma once
#include <cstddef>

#include "engine/graphics/sprite.h"
#include "engine/resources/section_list.h"
#include "game/text/text_page.h"
#include "host/sys/types.h"

constexpr int kPlayerNameSlots = 10;
constexpr size_t kPlayerNameSize = 16;  // 15 bytes and the terminator
// Slots 0..4 have placeholders in texts ("＄α" .. "＄ε").
constexpr int kPlaceholderSlots = 5;
constexpr int kLineClassColumns = 100;
constexpr size_t kFontFaceSize = 64;
constexpr size_t kFaceKeySize = 20;
// A text with its placeholders expanded, terminator included: a shown line is
// at most 255 bytes and each of its 4-byte placeholders grows to at most 15.
constexpr size_t kExpandedTextSize = 1024;
constexpr u8 kTextSpeedMax = 9;  // shows a whole page at once

// Line-break class of a byte column.
enum LineClass : u8 {
    LINE_CLASS_NONE = 0,  // beyond the last column
    LINE_CLASS_FRONT = 1,
    LINE_CLASS_MAIN = 2,
    LINE_CLASS_BACK = 3,
    LINE_CLASS_BRACKET = 4,
};

// "ＭＳ ゴシック"
extern const char kDefaultMessageFont[];

// Lays a text into at most kTextPageLines lines by the column classes; "\n"
// forces a break. Each line keeps its terminator, and a line no character has
// been placed on yet takes the next one whatever its column's class, so the
// layout always ends. 1 when the whole text was laid, 0 when it needed more
// lines and the rest was left off. *lineCount: breaks + 1, at most 10.
int LayoutTextLines(const char* text, const u8 lineClasses[kLineClassColumns],
                    char lines[kTextPageLines][kTextLineSize], int* lineCount);

// The pixels a reveal step adds to the shown width at each text speed; 0 for
// speed 9 (the whole page) and beyond.
u32 RevealStep(u8 textSpeed);

struct LineWidth {
    u16 full;  // pixels
    u16 shown;
};

class MessageText {
public:
    MessageText();
    virtual ~MessageText();
    MessageText(const MessageText&) = delete;
    MessageText& operator=(const MessageText&) = delete;

    // The page and its reveal cleared; the window counts as not shown.
    void ClearPage();
    // Stores the limits and rebuilds lineClasses: front, main, back and
    // bracket columns from column 0, no more than the table holds.
    void SetLineBreakParams(u16 maxMain, u16 front, u16 back, u16 brackets);
    // Expands the player-name placeholders of text and name into the page (the
    // inputs stay as they are), copies the voice with "x" appended when the
    // text uses a changed player name, and lays the text into lines. Name and
    // voice are cut to the page's fields. 0, with the page left as it was, when
    // all three are null or empty; else 1.
    int ExpandNamePlaceholders(const char* text, const char* name, const char* voice);
    // One reveal step at the text speed, or the whole page with `all` or speed 9.
    // 1 when the page was already fully shown on entry, else 0.
    int Reveal(u32 all);
    void SetTextSpeed(i32 speed);  // clamped to 0..9
    void SetAutoSpeed(i32 speed);  // clamped to 0..9

    // Copies the name (cut to 15 bytes) as the slot's default and, with
    // alsoCurrent, as its current name. Nothing for an empty name or a bad slot.
    void SetDefaultPlayerName(int slot, const char* name, u32 alsoCurrent);
    // The current name (cut to 15 bytes); the slot counts as changed while it
    // differs from its default. Nothing for an empty name or a bad slot.
    void SetPlayerName(int slot, const char* name);
    // The face the next page shows (cut to 19 bytes); 0 for an empty key.
    int SetFaceKey(const char* key);

    u8 lineClasses[kLineClassColumns];
    TextPage page;
    Sprite windowSprite;
    Sprite barSprite;  // the window-button bar
    u32 windowShown = 0;
    u32 windowSettled = 0;
    u32 barSettled = 0;
    char playerNames[kPlayerNameSlots][kPlayerNameSize];
    char defaultPlayerNames[kPlayerNameSlots][kPlayerNameSize];
    u32 playerNameChanged[kPlayerNameSlots];
    u16 textMax = 50;
    u16 textFrontH = 2;
    u16 textBackH = 2;
    u16 textBracketsH = 2;
    u16 columnCount = 56;  // the columns that have a class
    u16 textLineMax = 4;   // kept; nothing depends on it
    u16 fontSize = 24;
    u16 fontWeight = 0;
    char fontFace[kFontFaceSize];
    char userFontFace[kFontFaceSize];  // the player's choice, empty for none
    u32 userFontSize = 0;
    u8 namePlateFlag = 0;
    u8 nameDrawType = 0;  // 1 centres the name
    u8 textSpeed = 2;
    u8 edgeKind = 2;  // 1 shadow, 2 outline
    u8 autoSpeed = 2;
    i16 windowX = 0, windowY = 0;
    u16 lineCount = 0;
    i16 lineStep = 36;
    i16 textX = 0, textY = 0;  // relative to the window
    i16 namePlateX = 0, namePlateY = 0, nameOffsetX = 0, nameOffsetY = 0;
    u16 namePlateWidth = 0, namePlateHeight = 0;
    u8 clickWaitCell = 0;
    u8 clickWaitCells = 0;
    i16 clickWaitX = 0, clickWaitY = 0;
    u16 clickWaitWidth = 0, clickWaitHeight = 0;
    i32 clickWaitTime = 0;  // milliseconds per cell
    u32 clickWaitNext = 0;
    u16 buttonBarType = 0;
    u32 barShown = 0;
    i16 barX = 0, barY = 0;  // where the bar stands when shown
    u16 barWidth = 0, barHeight = 0;
    i32 barHoverArea[4] = {};  // x, y, width, height
    u32 faceKeyPending = 0;
    char faceKey[kFaceKeySize];
    i32 faceCompareSize = 0;
    i16 faceX = 0, faceY = 0;  // bottom centre of the face, relative to the window
    u32 textColour = 0xffffff;
    u32 readTextColour = 0xefefef;
    u16 windowButtonCount = 0;      // widgets 0 .. count-1 are the window buttons
    u16 windowOnlyButtonCount = 0;  // of those, the ones on the window; the rest sit on the bar
    LineWidth lineWidths[kTextPageLines];
    u16 revealDoneWidth = 0;
    u16 revealDoneHeight = 0;
    u16 revealX = 0;
    u16 revealHeight = 0;
    i16 revealLine = -1;  // -1 when the whole page is shown
    u32 skipMode = 0;
    u32 autoMode = 0;
    u32 scriptAuto = 0;
    u32 scriptAutoReturn = 0;  // the first click returns from the current call
    u32 voiceStarted = 0;
    u32 screenFramePending = 0;
    SectionList vulgarWords;
    u32 vulgarWordColour = 0xff0000;
};

// With marker 0xFFFF: the text is split at "#" into itself (the part before)
// and second; 1 when that was done, else 0 with both left as they are.
int SplitHashArgument(u16 marker, char* text, size_t textSize, char* second, size_t secondSize);
