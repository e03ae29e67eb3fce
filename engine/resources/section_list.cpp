/*
 * Copies one section of a script resource into separately allocated strings and answers lookups
 * from them. Load passes over the section twice: once to count its lines, once to fill an array of
 * that size. The members are set only after the last copy succeeded, so a failed load leaves the
 * empty list made by Clear.
 */
#include "engine/resources/section_list.h"

#include "engine/platform/text_utils.h"
#include "engine/resources/config_file.h"
#include "engine/resources/resource_locator.h"
#include "host/sys/file_reader.h"

#include <cstdlib>
#include <cstring>

namespace {

// Seeks to the text's start and reads up to the line after the section's header.
bool SeekToSection(host::sys::FileReader* f, const char* section) {
    if (!f->Seek(0)) return false;
    char line[kConfigLineSize];
    char name[kConfigLineSize];
    // The bound means that a header further down than kConfigMaxLines lines is not found.
    for (int n = 0; n < kConfigMaxLines && ReadConfigLine(f, line, sizeof line); ++n) {
        if (ParseSectionHeader(line, name, sizeof name) && EqualsNoCase(name, section)) return true;
    }
    return false;
}

}  // namespace

SectionList::SectionList() : lines_(nullptr), count_(0) {}

SectionList::~SectionList() { Clear(); }

void SectionList::Clear() {
    if (lines_) FreePointerArray(lines_, count_);
    lines_ = nullptr;
    count_ = 0;
}

const char* SectionList::Line(int index) const {
    if (index < 0 || index >= count_) return nullptr;
    return lines_[index];
}

int SectionList::Find(const char* text) const {
    if (!text) return -1;
    for (int i = 0; i < count_; ++i)
        if (EqualsNoCase(lines_[i], text)) return i;
    return -1;
}

int SectionList::Get(int index, char* out, size_t outSize) const {
    const char* line = Line(index);
    if (!line || !out || outSize == 0) return 0;
    CopyText(out, outSize, line);
    return 1;
}

int SectionList::Load(const char* resource, const char* section) {
    Clear();
    if (!section) return 0;
    // A new locator has the disc turned off, so only the game folder is searched and the retry
    // argument has no effect.
    ResourceLocator locator;
    ResourceRef ref;
    if (!locator.Find(resource, RES_SCRIPT, 1, &ref)) return 0;
    host::sys::FileReader f;
    if (!OpenResource(ref, &f)) return 0;

    // Both passes read with the same reader, so they see the same lines.
    char line[kConfigLineSize];
    int count = 0;
    bool ended = false;
    if (SeekToSection(&f, section)) {
        for (;;) {
            if (!ReadConfigLine(&f, line, sizeof line) || line[0] == '[') {
                ended = true;
                break;
            }
            // A longer section is refused, not cut. One of exactly kConfigMaxLines lines still
            // loads, since its end is read before this test.
            if (count == kConfigMaxLines) break;
            ++count;
        }
    }
    if (!ended || count == 0) return 0;

    char** lines = static_cast<char**>(std::calloc(static_cast<size_t>(count), sizeof(char*)));
    if (!lines || !SeekToSection(&f, section)) {
        std::free(lines);
        return 0;
    }
    for (int i = 0; i < count; ++i) {
        if (!ReadConfigLine(&f, line, sizeof line)) line[0] = '\0';
        size_t len = std::strlen(line);
        // A line of 5 bytes takes 6 and one of 6 takes 8; calloc's zeros supply the terminator.
        size_t alloc = (len + 2) & ~static_cast<size_t>(1);  // length + 1, rounded up to even
        lines[i] = static_cast<char*>(std::calloc(alloc, 1));
        if (!lines[i]) {
            // Only the first i strings exist at this point.
            FreePointerArray(lines, i);
            return 0;
        }
        std::memcpy(lines[i], line, len);
    }
    lines_ = lines;
    count_ = count;
    return 1;
}
