// The message window's state: the player names, the skip and auto flags and the
// word lists. Placeholder until the message text is built: it holds what the
// game frame and the configuration need.
#pragma once
#include "engine/resources/section_list.h"
#include "host/sys/types.h"

constexpr int kPlayerNameSlots = 10;
constexpr size_t kPlayerNameSize = 16;  // 15 bytes and the terminator

class MessageText {
public:
    MessageText();
    virtual ~MessageText();
    MessageText(const MessageText&) = delete;
    MessageText& operator=(const MessageText&) = delete;

    // Copies the name (cut to 15 bytes) as the slot's default and, with
    // alsoCurrent, as its current name. Nothing for an empty name or a bad slot.
    void SetDefaultPlayerName(int slot, const char* name, u32 alsoCurrent);
    void SetPlayerName(int slot, const char* name);

    char playerNames[kPlayerNameSlots][kPlayerNameSize];
    char defaultPlayerNames[kPlayerNameSlots][kPlayerNameSize];
    u32 playerNameChanged[kPlayerNameSlots];
    u16 windowButtonCount = 0;  // widgets 0 .. count-1 are the window buttons
    u32 screenFramePending = 0;
    u32 skipMode = 0;
    u32 autoMode = 0;
    u32 scriptAuto = 0;
    u32 scriptAutoReturn = 0;  // the first click returns from the current call
    SectionList vulgarWords;
};

// With marker 0xFFFF: the text is split at "#" into itself (the part before)
// and second; 1 when that was done, else 0 with both left as they are.
int SplitHashArgument(u16 marker, char* text, size_t textSize, char* second, size_t secondSize);
