// The index of a pac archive and a cache of indexes keyed by archive path.
//
// Archive layout (little-endian, no padding): u16 count, u8 name length L, u32 data
// base, then count entries of L name bytes (NUL-padded; a name of exactly L bytes has
// no terminator), u32 offset from the data base and u32 size.
#pragma once
#include "host/sys/types.h"

#include <string>
#include <string_view>
#include <unordered_map>

namespace host::sys {
class FileReader;
}

constexpr size_t kPacHeaderSize = 7;

struct PacEntry {
    u32 offset;  // absolute: data base + entry offset
    u32 size;
    bool readable;  // its bytes lie inside the archive
};

class PacIndex {
public:
    // Reads the index from header and entry bytes (data, dataSize) of an archive of
    // fileSize bytes. An archive whose name length is 0 or whose index runs past its
    // end is refused (0); an entry whose data lies past the end keeps its name but is
    // never readable. Names match ignoring ASCII case, the first entry of a name
    // winning.
    int Parse(const u8* data, size_t dataSize, u64 fileSize);
    // Reads header and index from a reader over the whole archive.
    int Read(host::sys::FileReader* file);
    // Only entries whose data lies inside the archive are found.
    int Find(const char* name, u32* offset, u32* size) const;
    // 1 for any entry that holds the name, inside the archive or not.
    int Lookup(const char* name, PacEntry* out) const;
    void Clear() { entries_.clear(); }
    size_t EntryCount() const { return entries_.size(); }

private:
    std::unordered_map<std::string, PacEntry> entries_;  // by case-folded name
};

// Keeps each archive's index between lookups. An archive is looked at (its size and
// times, and its index read again when they moved) only at its first lookup after
// Recheck(), so that lookups in between cost no file call: a replaced archive is
// seen, and a removed one no longer found, after the next Recheck(). One that
// changed just before it was read is read again at every Recheck() until its times
// have settled, since a change within the same timestamp tick would not move them.
class PacIndexCache {
public:
    int Find(const char* archivePath, const char* name, u32* offset, u32* size);
    // Like PacIndex::Lookup, for the archive at the path.
    int Lookup(const char* archivePath, const char* name, PacEntry* out);
    void Recheck() { ++generation_; }
    void Clear() { archives_.clear(); }

private:
    struct Archive {
        u32 checked = 0;     // the generation it was last looked at in
        bool known = false;  // the fields below describe a file that was read
        bool settled = false;
        u64 size = 0;
        i64 modifiedNs = 0;
        i64 changedNs = 0;
        bool valid = false;
        PacIndex index;
    };
    // Lookups by the caller's text need no string made per call.
    struct PathHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };
    void Look(const char* archivePath, Archive* archive);

    u32 generation_ = 1;
    std::unordered_map<std::string, Archive, PathHash, std::equal_to<>> archives_;
};

// One lookup without a cache: 1 with the absolute offset and size of the entry named
// `name` (ignoring case), 0 when the archive does not open, is malformed or holds no
// such name.
int PacFindEntry(const char* archivePath, const char* name, u32* offset, u32* size);
