// The table of message handlers a game window forwards its messages to. Each
// entry carries the object its handler acts on, so a handler needs no global to
// find its game, and two windows never share a handler.
#pragma once
#include "host/sys/types.h"
#include "host/window/window.h"

// context is the pointer given when the handler was registered.
using MessageHandler = iptr_t (*)(void* context, host::window::WindowHandle window, uptr_t wparam, iptr_t lparam);

struct MessageHandlerEntry {
    u32 message;
    MessageHandler handler;
    void* context;
};

class MessageHandlerTable {
public:
    MessageHandlerTable() = default;
    ~MessageHandlerTable();
    MessageHandlerTable(const MessageHandlerTable&) = delete;
    MessageHandlerTable& operator=(const MessageHandlerTable&) = delete;

    // Replaces the handler and context of a message that has one, else appends
    // an entry. 1, or 0 when the table could not grow.
    int Set(u32 message, MessageHandler handler, void* context);
    // The entry registered for a message, or null.
    const MessageHandlerEntry* Find(u32 message) const;
    int Count() const { return count_; }
    void Clear();

private:
    MessageHandlerEntry* entries_ = nullptr;
    i32 count_ = 0;
};
