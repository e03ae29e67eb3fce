/*
 * Cuts fields out of text lines, turns them into numbers, and handles paths and names as Shift-JIS
 * bytes. A field passes through one chain: GetToken or GetTokenByString finds it by counting
 * separators, CopyText cuts it to the buffer without halving a character, and TrimLine drops
 * comments and blanks. The typed readers run that chain into a local buffer and convert the copy;
 * ReplaceSeparator runs it once per field and writes back only when the whole result fits.
 */
#include "engine/platform/text_utils.h"

#include "host/sys/file.h"
#include "host/sys/file_reader.h"
#include "host/sys/folders.h"
#include "host/sys/sjis.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

unsigned char FoldAscii(unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c; }

// A lead byte right before the terminator counts as a single byte, so a step of two never jumps
// over the end of the string.
bool IsLeadAt(const char* s) { return host::sys::IsSjisLead(static_cast<unsigned char>(s[0])) && s[1] != '\0'; }

// Offset just past the last "/" or "\" that is a separator and not a trail byte;
// 0 when there is none.
size_t AfterLastSeparator(const char* s) {
    size_t cut = 0;
    for (size_t i = 0; s[i] != '\0';) {
        // A trail byte can be 0x5C, the code of "\", so pairs are skipped whole; a byte-wise
        // search from the end would cut inside such a character.
        if (IsLeadAt(s + i)) {
            i += 2;
            continue;
        }
        if (s[i] == '/' || s[i] == '\\') cut = i + 1;
        ++i;
    }
    return cut;
}

i32 ClampToInt(long long v) {
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<i32>(v);
}

// Converting a double beyond the float range is undefined, so such values become infinities first.
// A NaN fails both tests and passes through.
float TextToFloat(const char* s) {
    double d = std::strtod(s, nullptr);
    if (d > FLT_MAX) return INFINITY;
    if (d < -FLT_MAX) return -INFINITY;
    return static_cast<float>(d);
}

}  // namespace

// strtoll saturates on its own and the clamp narrows the rest: "99999999999" gives INT_MAX. Text
// without leading digits gives 0.
i32 TextToInt(const char* s) { return s ? ClampToInt(std::strtoll(s, nullptr, 10)) : 0; }

void CopyText(char* out, size_t outSize, const char* src, i64 len) {
    if (!out || outSize == 0) return;
    if (!src) {
        out[0] = '\0';
        return;
    }
    // With a length given, at most len bytes of src are read, so it needs no terminator; an
    // earlier terminator still ends the copy.
    size_t avail = len < 0 ? std::strlen(src) : strnlen(src, static_cast<size_t>(len));
    size_t limit = avail < outSize - 1 ? avail : outSize - 1;
    size_t n = 0;
    while (n < limit) {
        // The pair test looks at avail, not limit, to notice a pair that straddles the cut. With
        // outSize 4 and "ab" plus one pair, limit is 3; at n = 2 the step of 2 would pass it, so
        // only "ab" is copied.
        size_t step = (n + 1 < avail && host::sys::IsSjisLead(static_cast<unsigned char>(src[n]))) ? 2 : 1;
        if (n + step > limit) break;
        n += step;
    }
    std::memmove(out, src, n);
    out[n] = '\0';
}

void TrimLine(char* text) {
    if (!text) return;
    // Each search sees the text left by the one before, so the earliest of the three marks wins.
    // Byte-wise search is enough here: none of these characters can be a Shift-JIS trail byte.
    if (char* p = std::strchr(text, ';')) *p = '\0';
    if (char* p = std::strstr(text, "//")) *p = '\0';
    if (char* p = std::strchr(text, '\n')) *p = '\0';
    const char* start = text;
    while (IsBlank(*start)) ++start;
    size_t n = std::strlen(start);
    while (n > 0 && IsBlank(start[n - 1])) --n;
    // The ranges overlap when leading blanks were skipped, hence memmove. A line of blanks only
    // has n = 0 and becomes empty.
    std::memmove(text, start, n);
    text[n] = '\0';
}

int CountChar(const char* text, char c) {
    if (!text) return 0;
    int n = 0;
    for (; *text; ++text)
        if (*text == c) ++n;
    return n;
}

int CountSubstring(const char* text, const char* str) {
    if (!text || !str || !*str) return 0;
    size_t len = std::strlen(str);
    int n = 0;
    for (const char* p = std::strstr(text, str); p; p = std::strstr(p + len, str)) ++n;
    return n;
}

// out is cleared before text is read, so the two must not overlap. It may be null to test only
// whether the field exists.
int GetToken(const char* text, int index, char separator, char* out, size_t outSize) {
    if (out && outSize) std::memset(out, 0, outSize);
    // This count guarantees that each strchr in the loop below finds a separator. "a,b" has one
    // comma: index 1 passes, index 2 fails.
    if (!text || index < 0 || CountChar(text, separator) < index) return 0;
    const char* start = text;
    for (int i = 0; i < index; ++i) start = std::strchr(start, separator) + 1;
    const char* end = separator ? std::strchr(start, separator) : nullptr;
    i64 len = end ? end - start : static_cast<i64>(std::strlen(start));
    if (out && outSize) {
        // The split comes before the trim, so separators behind a comment mark still count: field
        // 1 of "1 // a,b" is "b".
        CopyText(out, outSize, start, len);
        TrimLine(out);
    }
    return 1;
}

int GetTokenByString(const char* text, int index, const char* separator, char* out, size_t outSize) {
    if (out && outSize) std::memset(out, 0, outSize);
    if (!text || index < 0) return 0;
    int count = CountSubstring(text, separator);
    // A null or empty separator also counts 0 and leaves here, before strlen could read it.
    if (count == 0 || count < index) return 0;
    size_t sepLen = std::strlen(separator);
    const char* start = text;
    for (int i = 0; i < index; ++i) start = std::strstr(start, separator) + sepLen;
    const char* end = std::strstr(start, separator);
    i64 len = end ? end - start : static_cast<i64>(std::strlen(start));
    if (out && outSize) {
        CopyText(out, outSize, start, len);
        TrimLine(out);
    }
    return 1;
}

// The prefix must be the very first characters; after a blank, "0x10" is read as decimal and gives
// 0. The two forms differ at the top of the range: "0xFFFFFFFF" keeps all 32 bits, while
// "4294967295" is clamped to 2147483647. A decimal "-1" becomes 0xFFFFFFFF.
int ParseHexOrInt(const char* text, u32* out) {
    if (!text || !out) return 0;
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        *out = static_cast<u32>(std::strtoll(text + 2, nullptr, 16));
    else
        *out = static_cast<u32>(TextToInt(text));
    return 1;
}

int GetTokenHexOrInt(const char* text, int index, char separator, u32* out) {
    char buf[kTokenBufferSize];
    if (!out || !GetToken(text, index, separator, buf, sizeof buf)) return 0;
    return ParseHexOrInt(buf, out);
}

// A field that is present but empty or not numeric stores 0 and still returns 1; only a missing
// field returns 0.
int GetTokenInt(const char* text, int index, char separator, i32* out) {
    char buf[kTokenBufferSize];
    if (!out || !GetToken(text, index, separator, buf, sizeof buf)) return 0;
    *out = TextToInt(buf);
    return 1;
}

// The value is cut to its low 16 bits, not clamped: "70000" stores 4464.
int GetTokenU16(const char* text, int index, char separator, u16* out) {
    char buf[kTokenBufferSize];
    if (!out || !GetToken(text, index, separator, buf, sizeof buf)) return 0;
    *out = static_cast<u16>(TextToInt(buf));
    return 1;
}

// Only the low 8 bits are kept: "300" stores 44 and "-1" stores 255.
int GetTokenU8(const char* text, int index, char separator, u8* out) {
    char buf[kTokenBufferSize];
    if (!out || !GetToken(text, index, separator, buf, sizeof buf)) return 0;
    *out = static_cast<u8>(TextToInt(buf));
    return 1;
}

int GetTokenFloat(const char* text, int index, char separator, float* out) {
    char buf[kTokenBufferSize];
    if (!out || !GetToken(text, index, separator, buf, sizeof buf)) return 0;
    *out = TextToFloat(buf);
    return 1;
}

// The test is numeric, so "-1" stores 1, while a word such as "true" has no digits and stores 0.
int GetTokenBool(const char* text, int index, char separator, u32* out) {
    char buf[kTokenBufferSize];
    if (!out || !GetToken(text, index, separator, buf, sizeof buf)) return 0;
    *out = TextToInt(buf) != 0 ? 1 : 0;
    return 1;
}

// n separators make n + 1 fields, and the new separator goes after all but the last. Since each
// field is trimmed, "a , b" with "," replaced by "|" becomes "a|b", and a comment inside a field
// is dropped.
int ReplaceSeparator(char* text, size_t textSize, const char* oldSep, const char* newSep) {
    if (!text || !newSep || textSize == 0) return 0;
    int n = CountSubstring(text, oldSep);
    if (n == 0) return 0;
    size_t limit = textSize < kTokenBufferSize ? textSize : kTokenBufferSize;
    char result[kTokenBufferSize];
    char field[kTokenBufferSize];
    size_t used = 0;
    size_t newLen = std::strlen(newSep);
    for (int i = 0; i <= n; ++i) {
        // The result needs no check: i never exceeds n, which was counted on this same unchanged
        // text.
        GetTokenByString(text, i, oldSep, field, sizeof field);
        size_t len = std::strlen(field);
        size_t extra = len + (i < n ? newLen : 0);
        // Equality is refused too, because the terminator needs one more byte. Nothing has been
        // written to text yet, so it stays intact.
        if (used + extra >= limit) return 0;
        std::memcpy(result + used, field, len);
        used += len;
        if (i < n) {
            std::memcpy(result + used, newSep, newLen);
            used += newLen;
        }
    }
    result[used] = '\0';
    std::memcpy(text, result, used + 1);
    return 1;
}

int FindAll(const char* text, const char* pattern, u32 searchLength, u32* out, u32 capacity) {
    if (!text || !*text || !pattern || !*pattern || !out) return 0;
    size_t len = std::strlen(pattern);
    u32 count = 0;
    for (const char* p = std::strstr(text, pattern); p && count < capacity; p = std::strstr(p + len, pattern)) {
        u32 offset = static_cast<u32>(p - text);
        // Offsets only grow, so the first one past the range ends the search. A match may begin
        // inside the range and end beyond it.
        if (offset >= searchLength) break;
        out[count++] = offset;
    }
    return static_cast<int>(count);
}

int CopyMbChar(const char* text, char* out, size_t outSize) {
    bool hasBuffer = out && outSize;
    if (hasBuffer) std::memset(out, 0, outSize);
    if (!text || !*text) return 0;
    // Without a buffer this is a pure length query, which lets a caller step through text until 0
    // marks the end.
    int len = IsLeadAt(text) ? 2 : 1;
    if (hasBuffer) {
        if (static_cast<size_t>(len) > outSize) return 0;
        std::memcpy(out, text, static_cast<size_t>(len));
    }
    return len;
}

// outDir is cleared before path is read, so they must not share a buffer. outFull and outFile are
// filled only when fullPath is set; otherwise they stay empty.
int SplitPath(const char* path, char* outDir, size_t dirSize, int fullPath, char* outFull, size_t fullSize,
              char* outFile, size_t fileSize) {
    if (outDir && dirSize) std::memset(outDir, 0, dirSize);
    if (outFull && fullSize) outFull[0] = '\0';
    if (outFile && fileSize) outFile[0] = '\0';
    if (!path) return 0;

    char work[kTokenBufferSize];
    if (fullPath) {
        if (!host::sys::GetFullPath(path, work, sizeof work)) return 0;
    } else {
        size_t len = std::strlen(path);
        if (len >= sizeof work) return 0;
        std::memcpy(work, path, len + 1);
    }
    size_t cut = AfterLastSeparator(work);
    if (fullPath) {
        // Both sizes are checked before either output is written. For "C:\a\b.txt" cut is 5, so
        // the name is "b.txt" and the folder "C:\a\".
        if ((outFull && std::strlen(work) >= fullSize) || (outFile && std::strlen(work + cut) >= fileSize)) return 0;
        if (outFull) std::memcpy(outFull, work, std::strlen(work) + 1);
        if (outFile) std::memcpy(outFile, work + cut, std::strlen(work + cut) + 1);
    }
    // This must follow the copies above, since the terminator overwrites the first byte of the
    // file name.
    if (cut > 0) work[cut] = '\0';
    if (outDir) {
        // A cut-off folder would name another place: refuse instead.
        if (std::strlen(work) >= dirSize) return 0;
        std::memcpy(outDir, work, std::strlen(work) + 1);
    }
    return 1;
}

int GetSpecialFolder(int id, char* out, size_t outSize) {
    if (!out || outSize == 0) return 0;
    std::memset(out, 0, outSize);
    if (!host::sys::GetSpecialFolder(id, out, outSize)) {
        out[0] = '\0';
        return 0;
    }
    return 1;
}

int FileExists(const char* path) {
    if (!path || !*path) return 0;
    // The name test alone is not enough: a file that exists but cannot be opened also gives 0.
    if (!host::sys::FileExists(path)) return 0;
    host::sys::FileReader file;
    return file.Open(path) ? 1 : 0;
}

int DirectoryExists(const char* path) {
    if (!path || !*path) return 0;
    return host::sys::DirectoryExists(path) ? 1 : 0;
}

u32 GetDriveInfo(const char* root, char* label, size_t labelSize) {
    if (!root || !*root) return 0;
    u32 cls;
    switch (host::sys::GetDriveKind(root)) {
        case host::sys::kDriveCdrom: cls = 2; break;
        case host::sys::kDriveFixed: cls = 1; break;
        case host::sys::kDriveRemovable: cls = 3; break;
        case host::sys::kDriveRamDisk: cls = 4; break;
        case host::sys::kDriveRemote: cls = 5; break;
        default: cls = 0; break;
    }
    // label keeps its old content when the volume label cannot be read, so a caller should set it
    // beforehand. A longer label is cut to fit.
    if (label && labelSize) {
        char buf[kVolumeLabelSize] = {};
        if (host::sys::GetVolumeLabel(root, buf, sizeof buf)) CopyText(label, labelSize, buf);
    }
    return cls;
}

// count must match the real number of blocks. Null elements are fine for free, but the caller's
// own pointer dangles afterwards.
int FreePointerArray(void** array, int count) {
    if (!array) return 0;
    for (int i = 0; i < count; ++i) std::free(array[i]);
    std::free(array);
    return 1;
}

// Needed as its own overload because char** does not convert to void**.
int FreePointerArray(char** array, int count) {
    if (!array) return 0;
    for (int i = 0; i < count; ++i) std::free(array[i]);
    std::free(array);
    return 1;
}

// Negating as unsigned avoids signed overflow. The smallest i32 has no positive counterpart and
// comes back unchanged, still negative.
i32 AbsInt(i32 v) { return v < 0 ? static_cast<i32>(0u - static_cast<u32>(v)) : v; }

// The unsigned product wraps instead of overflowing: 65536 gives 0.
i32 Square(i32 v) { return static_cast<i32>(static_cast<u32>(v) * static_cast<u32>(v)); }

double DegToRad(float degrees) { return static_cast<double>(degrees) * 3.141592653589793 * 0.005555555555555556; }

// From start 0xFFFFFFF0 to now 0x10 is 32 ticks, so a duration of 64 gives 0.5. The result is not
// clamped and passes 1 once the duration is over; duration must not be 0.
double ElapsedFraction(u32 start, u32 duration, u32 now) {
    return static_cast<double>(static_cast<u32>(now - start)) / static_cast<double>(duration);
}

bool EqualsNoCase(const char* a, const char* b) {
    if (!a || !b) return false;
    for (;;) {
        // Testing only a is enough: if b[0] differs the comparison ends before b[1] is read, and
        // if it matches, b has not ended yet. Folding a pair would equate different characters,
        // such as 0x83 0x41 and 0x83 0x61.
        if (IsLeadAt(a)) {
            if (a[0] != b[0] || a[1] != b[1]) return false;
            a += 2;
            b += 2;
            continue;
        }
        unsigned char ca = static_cast<unsigned char>(*a), cb = static_cast<unsigned char>(*b);
        if (FoldAscii(ca) != FoldAscii(cb)) return false;
        if (ca == 0) return true;
        ++a;
        ++b;
    }
}

bool EqualsNoCaseField(const char* name, const char* field, size_t fieldSize) {
    if (!name || !field) return false;
    size_t n = strnlen(field, fieldSize);
    // Equal lengths keep both indexes in bounds below, so a field filled to its last byte needs no
    // terminator: "abc" matches a 3-byte field "ABC".
    if (std::strlen(name) != n) return false;
    for (size_t i = 0; i < n;) {
        if (i + 1 < n && host::sys::IsSjisLead(static_cast<unsigned char>(name[i]))) {
            if (name[i] != field[i] || name[i + 1] != field[i + 1]) return false;
            i += 2;
            continue;
        }
        if (FoldAscii(static_cast<unsigned char>(name[i])) != FoldAscii(static_cast<unsigned char>(field[i])))
            return false;
        ++i;
    }
    return true;
}
