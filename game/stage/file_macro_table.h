// Picture macros from "_filemacro": a short name beginning "fm_" that stands for
// a composite picture, a "/"-separated list of image names whose first name is
// the base picture.
//
// Format: lines before "[FILEMACRO]" are ignored, "[END]" ends the text (both
// compared ignoring case); after the header, "fm_name=part1/part2/..." defines a
// macro. Comments (";", "//") end a line anywhere; a line with no "=", with two
// or more, or with an empty name or value is skipped.
#pragma once
#include <cstddef>
#include <memory>

#include "engine/resources/resource_ref.h"
#include "host/sys/types.h"

constexpr size_t kFileMacroNameSize = 16;  // 15 characters and the terminator
// One line of the text, terminator included; the rest of a longer line is dropped.
constexpr int kFileMacroLineSize = 1024;
// The part of a line before its "=" that is looked at.
constexpr size_t kFileMacroKeySize = 32;

class FileMacro {
public:
    FileMacro();
    virtual ~FileMacro();
    FileMacro(const FileMacro&) = delete;
    FileMacro& operator=(const FileMacro&) = delete;

    // 1, or 0 with the macro unchanged when the name is null, empty or longer
    // than 15 characters, or the value is null or empty.
    int Set(const char* name, const char* value);
    void Clear();
    void FreeValue();

    char name[kFileMacroNameSize] = {};
    char* value = nullptr;  // std::malloc'ed, valueSize bytes
    // The value's length plus one, rounded up to an even number.
    u32 valueSize = 0;
};

class FileMacroTable {
public:
    FileMacroTable();
    virtual ~FileMacroTable();
    FileMacroTable(const FileMacroTable&) = delete;
    FileMacroTable& operator=(const FileMacroTable&) = delete;

    // Reads the text through its reference, never past its entry. 1 when at
    // least one macro line was found, else 0 with the table empty. A macro line
    // whose name is too long keeps its place as an empty entry.
    int Load(const ResourceRef& ref);
    // Index of the macro of that name ignoring case; -1 when the name does not
    // begin with "fm_" or no macro has it.
    int Find(const char* name) const;
    // The value text of entry `index`, null outside the table or for an empty entry.
    const char* Value(int index) const;
    // Its name, empty for an empty entry; null outside the table.
    const char* Name(int index) const;
    int Count() const { return count_; }
    void Clear();

private:
    std::unique_ptr<FileMacro[]> macros_;
    i32 count_ = 0;
};
