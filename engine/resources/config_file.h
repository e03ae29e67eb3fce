// Reads single keys of a configuration text by section and key. The text is a loose
// file or an entry inside a pac archive; every read sees the file as it is now and
// scans the text anew. The text is kept between reads while the file's size and
// times say it is unchanged, so a read costs one look at the file.
//
// Format: "[NAME]" starts a section; "KEY=VALUE" lines follow. Comments (";", "//")
// end a line anywhere. Section and key names compare case-sensitively.
#pragma once
#include "engine/resources/resource_ref.h"
#include "host/sys/file.h"
#include "host/sys/types.h"

#include <vector>

// One configuration line, terminator included.
constexpr int kConfigLineSize = 1024;
// Texts are far shorter; a search that gets this far gives up.
constexpr int kConfigMaxLines = 10000;
// Buffer of the typed getters.
constexpr size_t kConfigValueSize = 260;
// A larger text is read from its file at every read instead of being kept.
constexpr u64 kConfigKeptTextSize = 4u << 20;

class ConfigFile {
public:
    ConfigFile();
    virtual ~ConfigFile();

    // Keeps where the text lies; a text inside an archive ends at its entry's size.
    // 0 when the file does not exist.
    int Open(const ResourceRef& ref);

    // 1 and the value; 0 when the file does not open (buffer untouched) or the key is
    // not found (buffer cleared).
    int ReadValue(const char* section, const char* key, char* out, size_t outSize);
    int GetString(const char* section, const char* key, char* out, size_t outSize);
    // The typed getters leave *out unchanged when the key is missing.
    int GetInt(const char* section, const char* key, i32* out);
    int GetU8(const char* section, const char* key, u8* out);
    int GetU16(const char* section, const char* key, u16* out);
    int GetBool(const char* section, const char* key, u32* out);
    // Every byte shifts in a nibble: digits and A-F/a-f their value, anything else 0.
    int GetHex(const char* section, const char* key, u32* out);

private:
    // Opens the reader on the text: the kept copy while the file is unchanged,
    // else the file (and keeps a new copy). False when it does not open.
    bool OpenText(host::sys::FileReader* reader);

    ResourceRef ref_;
    std::vector<u8> text_;
    host::sys::FileInfo textFile_;
    bool textKept_ = false;
};

// Shared by the text readers.
// Reads one line in text mode and trims it. The rest of a line longer than the buffer
// is skipped, so it can never pass for a line of its own. False at the end.
bool ReadConfigLine(host::sys::FileReader* file, char* buf, int size);
// For a line starting with "[": the name up to the next "]" (multibyte-aware), trimmed.
bool ParseSectionHeader(const char* line, char* name, size_t nameSize);
