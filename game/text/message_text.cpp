#include "game/text/message_text.h"

#include <cstring>

#include "engine/platform/text_utils.h"

MessageText::MessageText() {
    std::memset(playerNames, 0, sizeof playerNames);
    std::memset(defaultPlayerNames, 0, sizeof defaultPlayerNames);
    std::memset(playerNameChanged, 0, sizeof playerNameChanged);
}

MessageText::~MessageText() = default;

void MessageText::SetDefaultPlayerName(int slot, const char* name, u32 alsoCurrent) {
    if (slot < 0 || slot >= kPlayerNameSlots || !name || !name[0]) return;
    CopyText(defaultPlayerNames[slot], kPlayerNameSize, name);
    if (alsoCurrent) CopyText(playerNames[slot], kPlayerNameSize, name);
}

void MessageText::SetPlayerName(int slot, const char* name) {
    if (slot < 0 || slot >= kPlayerNameSlots || !name || !name[0]) return;
    CopyText(playerNames[slot], kPlayerNameSize, name);
    playerNameChanged[slot] = std::strcmp(playerNames[slot], defaultPlayerNames[slot]) != 0;
}

int SplitHashArgument(u16 marker, char* text, size_t textSize, char* second, size_t secondSize) {
    if (marker != 0xFFFF || !text || !second || textSize == 0 || secondSize == 0) return 0;
    char copy[kTokenBufferSize];
    CopyText(copy, sizeof copy, text);
    GetToken(copy, 0, '#', text, textSize);
    GetToken(copy, 1, '#', second, secondSize);
    return 1;
}
