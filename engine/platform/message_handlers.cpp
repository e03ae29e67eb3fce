/*
 * Keeps at most one entry per message in a malloc'ed array searched from the front; setting a
 * known message overwrites its entry in place.
 */
#include "engine/platform/message_handlers.h"

#include <cstdlib>

MessageHandlerTable::~MessageHandlerTable() { Clear(); }

int MessageHandlerTable::Set(u32 message, MessageHandler handler, void* context) {
    for (i32 i = 0; i < count_; ++i) {
        if (entries_[i].message == message) {
            entries_[i].handler = handler;
            entries_[i].context = context;
            return 1;
        }
    }
    // realloc may move the array, so a pointer from Find holds only until a Set that appends.
    auto* grown = static_cast<MessageHandlerEntry*>(
        std::realloc(entries_, sizeof(MessageHandlerEntry) * static_cast<size_t>(count_ + 1)));
    // The old block is still owned here.
    if (!grown) return 0;
    entries_ = grown;
    entries_[count_] = MessageHandlerEntry{message, handler, context};
    ++count_;
    return 1;
}

const MessageHandlerEntry* MessageHandlerTable::Find(u32 message) const {
    for (i32 i = 0; i < count_; ++i) {
        if (entries_[i].message == message) return &entries_[i];
    }
    return nullptr;
}

void MessageHandlerTable::Clear() {
    std::free(entries_);
    entries_ = nullptr;
    count_ = 0;
}
