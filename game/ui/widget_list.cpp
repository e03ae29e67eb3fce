// The widget list: a stack of buttons that the window and each open screen
// build on top of, the operations that find widgets by event code, and the
// radio groups.
#include <cstdio>

#include "game/game_system.h"
#include "host/sys/debug.h"

// The widget the next-widget operations describe, or null when the list is full.
static Button* NextWidget(GameSystem& game) {
    // Slots 0 to 199 can be filled: a count of 200 means full, and a negative count would index
    // before the table.
    if (game.widgetCount < 0 || game.widgetCount >= kWidgetCount) {
        // Once per overflow: a screen that asks for too many buttons loses the
        // rest, which is otherwise hard to spot.
        if (!game.widgetOverflowReported) {
            char line[96];
            std::snprintf(line, sizeof line, "widget list full (%d widgets): a widget was dropped\n", kWidgetCount);
            host::sys::DebugOutput(line);
            game.widgetOverflowReported = 1;
        }
        return nullptr;
    }
    // A free slot rearms the report, so a later overflow is told again.
    game.widgetOverflowReported = 0;
    // The count is left alone, so successive calls describe this same slot until one of them
    // advances.
    return &game.widgets[game.widgetCount];
}

// Ends a next-widget operation. Without advance, later calls keep filling the same slot: AddButton
// with advance 0 followed by SetWidgetSound with advance 1 adds one widget, not two.
static int Commit(GameSystem& game, int advance) {
    if (advance) ++game.widgetCount;
    return 1;
}

// Never advances the count, so it has to come before the calls that fill the same slot.
int GameSystem::ResetNextWidget() {
    Button* b = NextWidget(*this);
    if (!b) return 0;
    b->Reset(1);
    return 1;
}

// Returns 0 with nothing written when the list is full, as the other next-widget operations do.
int GameSystem::AddButton(i32 x, i32 y, i32 sourceX, i32 sourceY, i32 width, i32 height, u16 kind, u8 cellLayout,
                          u8 hitMode, u32 imageSlot, u16 value, u32 eventCode, u16 ownerSlot, Sprite* parent,
                          int advance) {
    Button* b = NextWidget(*this);
    if (!b) return 0;
    b->Setup(x, y, sourceX, sourceY, width, height, kind, cellLayout, hitMode, imageSlot, value, eventCode, ownerSlot);
    b->SetParentSprite(parent);
    return Commit(*this, advance);
}

int GameSystem::SetWidgetRange(i32 xMin, i32 yMin, i32 xMax, i32 yMax, u16 kind, int advance) {
    Button* b = NextWidget(*this);
    if (!b) return 0;
    b->SetDragRange(xMin, yMin, xMax, yMax, kind);
    return Commit(*this, advance);
}

int GameSystem::SetWidgetCaption(u16 captionId, i32 x, i32 y, i32 width, i32 height, int advance) {
    Button* b = NextWidget(*this);
    if (!b) return 0;
    // Position and size, unlike the drag range, which is given by its minimum and maximum.
    const i32 rect[4] = {x, y, width, height};
    b->SetCaption(captionId, rect);
    return Commit(*this, advance);
}

int GameSystem::SetWidgetName(const char* name, int advance) {
    Button* b = NextWidget(*this);
    if (!b) return 0;
    b->SetName(name);
    return Commit(*this, advance);
}

int GameSystem::SetWidgetCellStep(u16 stepX, u16 stepY, int advance) {
    Button* b = NextWidget(*this);
    if (!b) return 0;
    b->cellStepX = stepX;
    b->cellStepY = stepY;
    return Commit(*this, advance);
}

int GameSystem::SetWidgetSound(int set, const char* hoverName, const char* clickName, int advance) {
    Button* b = NextWidget(*this);
    if (!b) return 0;
    // The two names count only for the named set; any other set ignores them.
    if (set == kButtonSoundSetNamed)
        b->SetSoundNames(hoverName, clickName);
    else
        b->SetSoundSet(set);
    return Commit(*this, advance);
}

// The widgets in use, clamped to the table for a count restored from outside.
static int UsedWidgets(const GameSystem& game) {
    // A count of -3 gives 0 and one of 250 gives 200, so the loops over the list stay inside the
    // table.
    if (game.widgetCount <= 0) return 0;
    return game.widgetCount < kWidgetCount ? game.widgetCount : kWidgetCount;
}

// Changes every widget that carries the code. Finding none is no error: the result is 1 either
// way.
int GameSystem::SetWidgetCheckedByCode(u32 code, int on) {
    const int n = UsedWidgets(*this);
    for (int i = 0; i < n; ++i) {
        Button& b = widgets[i];
        if (b.eventCode != code) continue;
        b.checked = on ? 1 : 0;
        b.state = on ? kButtonPressed : kButtonNormal;
        // Differs from the state, so the next cell selection shows the new cell.
        b.previousState = on ? i32(kButtonHover) : i32(kButtonPressed);
    }
    return 1;
}

// Works on the sprite alone, so a hidden widget keeps its place in the list and is still found by
// its code. Returns the index of the last match, or -1 when there is none.
int GameSystem::ShowWidgetsByCode(u32 code, int show) {
    const int n = UsedWidgets(*this);
    int last = -1;
    for (int i = 0; i < n; ++i) {
        if (widgets[i].eventCode != code) continue;
        widgets[i].sprite.SetAlphaAndMode(show ? 1.0f : 0.0f, 0);
        last = i;
    }
    return last;
}

// When several widgets share the code, the last one in the list decides; -1 means no match.
int GameSystem::GetWidgetValueByCode(u32 code) {
    const int n = UsedWidgets(*this);
    int value = -1;
    for (int i = 0; i < n; ++i)
        if (widgets[i].eventCode == code) value = widgets[i].value;
    return value;
}

// The value names the group here, not the button within it: members share both code and value.
static bool InRadioGroup(const Button& b, u16 value, u32 code) {
    return b.kind == SW_GROUP && b.eventCode == code && b.value == value;
}

// A keepIndex of -1 spares no member. Only the checked flag is cleared; state and previousState
// stay as they were.
int GameSystem::UncheckRadioGroup(u16 kind, u16 value, u32 code, int keepIndex) {
    const int n = UsedWidgets(*this);
    if (n == 0 || kind != SW_GROUP) return 0;
    for (int i = 0; i < n; ++i)
        if (i != keepIndex && InRadioGroup(widgets[i], value, code)) widgets[i].checked = 0;
    return 1;
}

// The ordinal counts group members in list order from 0, not widget indexes. With members at 4, 7
// and 9, ordinal 1 checks widget 7 and unchecks 4 and 9. An ordinal past the last member unchecks
// the whole group and still returns 1.
int GameSystem::SelectRadioButton(u16 kind, u16 value, u32 code, int ordinal, int refresh) {
    const int n = UsedWidgets(*this);
    if (n == 0 || kind != SW_GROUP) return 0;
    int member = 0;
    for (int i = 0; i < n; ++i) {
        Button& b = widgets[i];
        if (!InRadioGroup(b, value, code)) continue;
        if (member++ != ordinal) {
            b.checked = 0;
            continue;
        }
        b.checked = 1;
        b.state = kButtonPressed;
        b.previousState = i32(kButtonHover);
        if (refresh) b.SetState(kButtonPressed);
    }
    return 1;
}

// Members before and including index, less one; all members less one when the
// widget at index is no member.
template <typename IsMember>
static int RadioOrdinal(const GameSystem& game, int index, IsMember isMember) {
    // With members at 4, 7 and 9, index 7 gives 1. Index 8 is no member, so the loop runs to the
    // end and gives 2. A list without members gives -1.
    const int n = UsedWidgets(game);
    int ordinal = -1;
    for (int i = 0; i < n; ++i) {
        if (!isMember(game.widgets[i])) continue;
        ++ordinal;
        if (i == index) break;
    }
    return ordinal;
}

// The inverse of SelectRadioButton: for a member's index it returns the ordinal that would select
// it.
int GameSystem::GetRadioOrdinal(u16 kind, u16 value, u32 code, int index) {
    if (UsedWidgets(*this) == 0 || kind != SW_GROUP) return -1;
    return RadioOrdinal(*this, index, [&](const Button& b) { return InRadioGroup(b, value, code); });
}

// Ignores the value, so groups that share an event code are numbered as one run.
int GameSystem::GetRadioOrdinalByCode(u16 kind, u32 code, int index) {
    if (UsedWidgets(*this) == 0 || kind != SW_GROUP) return -1;
    return RadioOrdinal(*this, index, [&](const Button& b) { return b.kind == SW_GROUP && b.eventCode == code; });
}

// Matches by code alone, because disabling removes the very kind that InRadioGroup tests; a
// disabled widget could not be found again otherwise. Enabling therefore makes every widget with
// the code a group member. Success is 0 here, and an empty list gives -1.
int GameSystem::SetRadioWidgetsEnabled(u32 code, int enable) {
    const int n = UsedWidgets(*this);
    if (n == 0) return -1;
    for (int i = 0; i < n; ++i)
        if (widgets[i].eventCode == code) widgets[i].kind = enable ? SW_GROUP : KIND_NONE;
    return 0;
}

void GameSystem::SetButtonScreenSize(i32 width, i32 height) { widgets.SetScreenSize(width, height); }
