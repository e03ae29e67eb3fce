/*
 * Looks up one value at a time by streaming the text line by line, with no parsed table held in
 * memory. Open must come first, because it stores the reference that later reads use. Each getter
 * goes through ReadValue, which asks OpenText for a reader, scans for the section header and then
 * scans on from there for the key. OpenText decides between the kept copy and the file by
 * comparing file stamps. The typed getters convert the text only after ReadValue has reported
 * success.
 */
#include "engine/resources/config_file.h"

#include "engine/platform/text_utils.h"
#include "host/sys/file_reader.h"
#include "host/sys/sjis.h"

#include <cstring>

namespace {

// Reads up to size-1 bytes of one line; *cut tells that the buffer filled before the
// line ended. Told by where the terminator landed, not by strlen, so a NUL byte
// inside the line cannot hide the cut.
bool ReadLinePart(host::sys::FileReader* file, char* buf, int size, bool* cut) {
    // A nonzero mark in the last byte: only a read that fills the whole buffer replaces it with
    // the terminator.
    buf[size - 1] = 1;
    if (!file->ReadTextLine(buf, size)) return false;
    *cut = buf[size - 1] == '\0' && buf[size - 2] != '\n';
    return true;
}

}  // namespace

bool ReadConfigLine(host::sys::FileReader* file, char* buf, int size) {
    if (!file || !buf || size < 2) return false;
    bool cut = false;
    if (!ReadLinePart(file, buf, size, &cut)) return false;
    if (cut) {
        char rest[256];
        bool more = true;
        // Pieces are thrown away until one ends the line. If the file ends first, the start
        // already in buf still counts as a line.
        while (more && ReadLinePart(file, rest, sizeof rest, &more)) {}
    }
    TrimLine(buf);
    return true;
}

bool ParseSectionHeader(const char* line, char* name, size_t nameSize) {
    if (!line || line[0] != '[') return false;
    const char* start = line + 1;
    const char* p = start;
    while (*p && *p != ']') {
        // The second byte of a Shift-JIS character can be 0x5D, the code of "]", so both bytes are
        // stepped over together. The p[1] test keeps a lone lead byte at the end from carrying p
        // past the terminator.
        if (host::sys::IsSjisLead(static_cast<unsigned char>(*p)) && p[1])
            p += 2;
        else
            ++p;
    }
    CopyText(name, nameSize, start, p - start);
    TrimLine(name);
    return true;
}

namespace {

// Splits "KEY=VALUE=..." into the trimmed key and the trimmed value between the first
// and second "=".
void SplitKeyLine(const char* line, char* key, size_t keySize, char* value, size_t valueSize) {
    // "A=1=2" gives key "A" and value "1"; a line without "=" becomes a key with an empty value.
    const char* eq = std::strchr(line, '=');
    if (!eq) {
        CopyText(key, keySize, line);
        TrimLine(key);
        value[0] = '\0';
        return;
    }
    CopyText(key, keySize, line, eq - line);
    TrimLine(key);
    const char* v = eq + 1;
    const char* eq2 = std::strchr(v, '=');
    CopyText(value, valueSize, v, eq2 ? eq2 - v : -1);
    TrimLine(value);
}

}  // namespace

ConfigFile::ConfigFile() { ClearResourceRef(&ref_); }

ConfigFile::~ConfigFile() = default;

int ConfigFile::Open(const ResourceRef& ref) {
    // The reference is stored even when 0 is returned, so later reads try the path again.
    ref_ = ref;
    text_.clear();
    textKept_ = false;
    return ref_.path[0] && FileExists(ref_.path) ? 1 : 0;
}

bool ConfigFile::OpenText(host::sys::FileReader* reader) {
    // The stamps are taken before the text is read. A change in between then shows as a difference
    // at the next read.
    host::sys::FileInfo now;
    if (!host::sys::StatFile(ref_.path, &now)) {
        textKept_ = false;
        return false;
    }
    // A change within the timestamps' tick would leave them as they are.
    if (textKept_ && !now.changedLately && now.size == textFile_.size && now.modifiedNs == textFile_.modifiedNs &&
        now.changedNs == textFile_.changedNs)
        return reader->OpenBytes(text_.data(), text_.size());
    // Cleared before text_ is overwritten, so a failed read cannot pair new bytes with old stamps.
    textKept_ = false;
    if (!OpenResource(ref_, reader)) return false;
    if (now.changedLately || reader->Size() > kConfigKeptTextSize) return true;
    // If keeping fails, rewinding lets the caller still read from the file.
    if (!reader->ReadAll(&text_, kConfigKeptTextSize)) return reader->Seek(0);
    textFile_ = now;
    textKept_ = true;
    return reader->OpenBytes(text_.data(), text_.size());
}

int ConfigFile::ReadValue(const char* section, const char* key, char* out, size_t outSize) {
    if (!section || !key) return 0;
    host::sys::FileReader f;
    if (!OpenText(&f)) return 0;
    if (out && outSize) std::memset(out, 0, outSize);

    char line[kConfigLineSize];
    char name[kConfigLineSize];
    bool inSection = false;
    // Only the first section of that name is searched; a later duplicate is not reached.
    for (int n = 0; n < kConfigMaxLines && ReadConfigLine(&f, line, sizeof line); ++n) {
        if (ParseSectionHeader(line, name, sizeof name) && std::strcmp(name, section) == 0) {
            inSection = true;
            break;
        }
    }
    if (!inSection) return 0;

    char value[kConfigLineSize];
    for (int n = 0; n < kConfigMaxLines && ReadConfigLine(&f, line, sizeof line); ++n) {
        if (line[0] == '[') break;
        SplitKeyLine(line, name, sizeof name, value, sizeof value);
        // The first matching key wins.
        if (std::strcmp(name, key) == 0) {
            CopyText(out, outSize, value);
            return 1;
        }
    }
    return 0;
}

int ConfigFile::GetString(const char* section, const char* key, char* out, size_t outSize) {
    return ReadValue(section, key, out, outSize);
}

int ConfigFile::GetInt(const char* section, const char* key, i32* out) {
    char buf[kConfigValueSize];
    if (!out || !ReadValue(section, key, buf, sizeof buf)) return 0;
    *out = TextToInt(buf);
    return 1;
}

int ConfigFile::GetU8(const char* section, const char* key, u8* out) {
    char buf[kConfigValueSize];
    // The cast below keeps the low 8 bits, so 300 is stored as 44.
    if (!out || !ReadValue(section, key, buf, sizeof buf)) return 0;
    *out = static_cast<u8>(TextToInt(buf));
    return 1;
}

int ConfigFile::GetU16(const char* section, const char* key, u16* out) {
    char buf[kConfigValueSize];
    if (!out || !ReadValue(section, key, buf, sizeof buf)) return 0;
    *out = static_cast<u16>(TextToInt(buf));
    return 1;
}

int ConfigFile::GetBool(const char* section, const char* key, u32* out) {
    char buf[kConfigValueSize];
    if (!out || !ReadValue(section, key, buf, sizeof buf)) return 0;
    *out = TextToInt(buf) != 0 ? 1 : 0;
    return 1;
}

int ConfigFile::GetHex(const char* section, const char* key, u32* out) {
    char buf[kConfigValueSize];
    if (!out || !ReadValue(section, key, buf, sizeof buf)) return 0;
    u32 v = 0;
    for (const char* p = buf; *p; ++p) {
        u32 digit = 0;
        if (*p >= '0' && *p <= '9')
            digit = static_cast<u32>(*p - '0');
        else if (*p >= 'A' && *p <= 'F')
            digit = static_cast<u32>(*p - 'A' + 10);
        else if (*p >= 'a' && *p <= 'f')
            digit = static_cast<u32>(*p - 'a' + 10);
        // "1F" gives 1, then 16 + 15 = 31. Beyond eight characters the earliest nibbles are
        // shifted out.
        v = (v << 4) + digit;
    }
    *out = v;
    return 1;
}
