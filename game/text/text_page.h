// One page of message text: the laid-out lines with the speaker's name, the
// voice and the face. The message window shows one; the backlog keeps copies.
#pragma once
#include <cstddef>

#include "host/sys/types.h"

constexpr int kTextPageLines = 10;
constexpr size_t kTextLineSize = 100;  // 99 bytes and the terminator
constexpr size_t kPageNameSize = 40;
constexpr size_t kPageVoiceSize = 20;  // with the "x" suffix
constexpr size_t kPageFaceSize = 20;
constexpr size_t kPageReservedSize = 240;

class TextPage {
public:
    TextPage();
    virtual ~TextPage();
    TextPage(const TextPage& other);
    TextPage& operator=(const TextPage& other);

    void Clear();

    char lines[kTextPageLines][kTextLineSize];
    char name[kPageNameSize];
    char voice[kPageVoiceSize];
    char face[kPageFaceSize];
    // Copied with the page; nothing reads it.
    u8 reserved[kPageReservedSize];
};
