// All lines of one section of a text resource, kept in memory for lookups by line
// number or by text (word lists and name lists). Section names and lookups ignore case.
#pragma once
#include "host/sys/types.h"

class SectionList {
public:
    SectionList();
    virtual ~SectionList();
    SectionList(const SectionList&) = delete;
    SectionList& operator=(const SectionList&) = delete;

    // Finds the text resource (as a script) and loads every line of the section, blank
    // and comment-only lines included as empty entries. The section ends at the next
    // header or at the end of the text. 0 with an empty list when the resource or the
    // section is missing, the section is empty, or memory runs out.
    int Load(const char* resource, const char* section);
    // Index of the first line equal to the text ignoring case, or -1.
    int Find(const char* text) const;
    // Copies line `index` (bounded by outSize); 0 for an index outside the list.
    int Get(int index, char* out, size_t outSize) const;
    void Clear();

    int Count() const { return count_; }
    // Line `index`, or null outside the list.
    const char* Line(int index) const;

private:
    char** lines_;
    i32 count_;
};
