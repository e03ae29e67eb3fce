/*
 * Clears and copies a page's fixed-size buffers one by one. Constructor and destructor both go
 * through Clear, and the copy constructor goes through the assignment operator, so a new field has
 * to be added to Clear and to operator=.
 */
#include "game/text/text_page.h"

#include <cstring>

TextPage::TextPage() { Clear(); }

TextPage::~TextPage() { Clear(); }

TextPage::TextPage(const TextPage& other) { *this = other; }

TextPage& TextPage::operator=(const TextPage& other) {
    std::memcpy(lines, other.lines, sizeof lines);
    std::memcpy(name, other.name, sizeof name);
    std::memcpy(voice, other.voice, sizeof voice);
    std::memcpy(face, other.face, sizeof face);
    std::memcpy(reserved, other.reserved, sizeof reserved);
    return *this;
}

void TextPage::Clear() {
    std::memset(lines, 0, sizeof lines);
    std::memset(name, 0, sizeof name);
    std::memset(voice, 0, sizeof voice);
    std::memset(face, 0, sizeof face);
    std::memset(reserved, 0, sizeof reserved);
}
