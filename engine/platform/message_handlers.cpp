#include "engine/platform/message_handlers.h"

#include <cstdlib>

u32 gWindowActive = 1;

namespace {
MessageHandlerEntry* gHandlers = nullptr;
i32 gHandlerCount = 0;
}  // namespace

int SetMessageHandler(u32 message, MessageHandler handler) {
    for (i32 i = 0; i < gHandlerCount; ++i) {
        if (gHandlers[i].message == message) {
            gHandlers[i].handler = handler;
            return 1;
        }
    }
    auto* grown = static_cast<MessageHandlerEntry*>(
        std::realloc(gHandlers, sizeof(MessageHandlerEntry) * static_cast<size_t>(gHandlerCount + 1)));
    if (!grown) return 0;
    gHandlers = grown;
    gHandlers[gHandlerCount] = MessageHandlerEntry{message, handler};
    ++gHandlerCount;
    return 1;
}

MessageHandler FindMessageHandler(u32 message) {
    for (i32 i = 0; i < gHandlerCount; ++i) {
        if (gHandlers[i].message == message) return gHandlers[i].handler;
    }
    return nullptr;
}

int MessageHandlerCount() { return gHandlerCount; }

void FreeMessageHandlers() {
    std::free(gHandlers);
    gHandlers = nullptr;
    gHandlerCount = 0;
}

iptr_t GameWindowProc(host::window::WindowHandle window, u32 message, uptr_t wparam, iptr_t lparam) {
    using namespace host::window;
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
    } else if (message == WM_ACTIVATE) {
        gWindowActive = (wparam & 0xFFFF) != WA_INACTIVE ? 1 : 0;
    }
    if (MessageHandler handler = FindMessageHandler(message)) return handler(window, wparam, lparam);
    return DefWindowProc(window, message, wparam, lparam);
}
