// Stand-ins for the message display until it is built: a page is laid out and
// nothing shows it. The display's own file replaces this one.
#include "game/game_system.h"

int GameSystem::ShowMessage(const char* text, const char* name, const char* voice) {
    messageText.ExpandNamePlaceholders(text, name, voice);
    return 1;
}

int GameSystem::SetMessageFaceKey(const char* key) { return messageText.SetFaceKey(key); }
