/*
 * Loads picture macros from a text in two passes over the same line walk: the first counts the
 * macro lines, the second fills an array of that size. Find then turns a name into an index, and
 * Value and Name turn the index into pointers the table owns, which the next Load or Clear makes
 * invalid.
 */
#include "game/stage/file_macro_table.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "engine/platform/text_utils.h"
#include "engine/resources/config_file.h"
#include "host/sys/file_reader.h"

namespace {

// The tests stop at the first mismatch, so a name shorter than three characters is not read past
// its terminator.
bool HasMacroPrefix(const char* name) {
    return (name[0] == 'f' || name[0] == 'F') && (name[1] == 'm' || name[1] == 'M') && name[2] == '_';
}

// A macro line split into its trimmed name and value; false for any other line.
bool SplitMacroLine(const char* line, char (&name)[kFileMacroKeySize], char (&value)[kFileMacroLineSize]) {
    if (CountChar(line, '=') != 1) return false;
    const char* eq = std::strchr(line, '=');
    // The key buffer is larger than a macro's name field, so a 20-character name arrives whole and
    // is refused by Set instead of being cut to a different name.
    CopyText(name, sizeof name, line, eq - line);
    TrimLine(name);
    CopyText(value, sizeof value, eq + 1);
    TrimLine(value);
    return name[0] && value[0] && HasMacroPrefix(name);
}

// Walks the macro lines of the text from its start, handing each to `take`
// until it returns false.
template <class Take>
void ReadMacroLines(host::sys::FileReader* file, Take take) {
    // Each pass rewinds, which lets Load walk the same file twice.
    if (!file->Seek(0)) return;
    char line[kFileMacroLineSize];
    char name[kFileMacroKeySize];
    char value[kFileMacroLineSize];
    bool inside = false;
    while (ReadConfigLine(file, line, sizeof line)) {
        // Tested before the header check, so an "[END]" ahead of "[FILEMACRO]" ends the walk with
        // no macros.
        if (EqualsNoCase(line, "[END]")) return;
        if (!inside) {
            inside = EqualsNoCase(line, "[FILEMACRO]");
            continue;
        }
        // Both buffers are reused for the next line, so `take` has to copy what it keeps.
        if (SplitMacroLine(line, name, value) && !take(name, value)) return;
    }
}

}  // namespace

FileMacro::FileMacro() = default;

FileMacro::~FileMacro() { FreeValue(); }

int FileMacro::Set(const char* newName, const char* newValue) {
    if (!newName || !newName[0] || std::strlen(newName) >= kFileMacroNameSize) return 0;
    if (!newValue || !newValue[0]) return 0;
    const size_t length = std::strlen(newValue);
    // Room for the terminator, rounded up to even: length 4 gives 6, and so does length 5.
    const size_t size = (length + 2) & ~size_t(1);
    char* buffer = static_cast<char*>(std::calloc(size, 1));
    if (!buffer) return 0;
    // Cleared only once the allocation has succeeded, so a failure keeps the old macro. The
    // arguments must not point into this macro's own name or value, which are gone from here on.
    Clear();
    std::memcpy(buffer, newValue, length);
    CopyText(name, sizeof name, newName);
    value = buffer;
    valueSize = u32(size);
    return 1;
}

void FileMacro::Clear() {
    std::memset(name, 0, sizeof name);
    FreeValue();
}

void FileMacro::FreeValue() {
    std::free(value);
    // Nulling the pointer makes a second call harmless, as when the destructor follows Clear.
    value = nullptr;
    valueSize = 0;
}

FileMacroTable::FileMacroTable() = default;

FileMacroTable::~FileMacroTable() { Clear(); }

void FileMacroTable::Clear() {
    macros_.reset();
    count_ = 0;
}

int FileMacroTable::Load(const ResourceRef& ref) {
    // The old table goes first, so every failure below leaves it empty.
    Clear();
    host::sys::FileReader file;
    if (!OpenResource(ref, &file)) return 0;

    i32 count = 0;
    ReadMacroLines(&file, [&](const char*, const char*) {
        ++count;
        // Stops the walk before the counter could overflow.
        return count < INT32_MAX;
    });
    if (count == 0) return 0;

    std::unique_ptr<FileMacro[]> macros(new (std::nothrow) FileMacro[size_t(count)]);
    if (!macros) return 0;
    // The file may have grown between the passes: only the counted entries are filled.
    i32 filled = 0;
    ReadMacroLines(&file, [&](const char* name, const char* value) {
        // A refused name leaves its entry empty but still uses up the index.
        macros[filled].Set(name, value);
        return ++filled < count;
    });
    macros_ = std::move(macros);
    // The counted size, not `filled`: if the second pass finds fewer lines, the remaining entries
    // are empty and Find skips them.
    count_ = count;
    return 1;
}

int FileMacroTable::Find(const char* name) const {
    if (!name || !HasMacroPrefix(name)) return -1;
    // The search runs in file order, so the first of two macros with the same name wins.
    for (i32 i = 0; i < count_; ++i)
        if (macros_[i].value && EqualsNoCase(macros_[i].name, name)) return i;
    return -1;
}

const char* FileMacroTable::Value(int index) const {
    // Accepts the -1 of a failed Find and answers null.
    if (index < 0 || index >= count_) return nullptr;
    return macros_[index].value;
}

const char* FileMacroTable::Name(int index) const {
    if (index < 0 || index >= count_) return nullptr;
    return macros_[index].name;
}
