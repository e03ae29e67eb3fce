// Which loose files exist, answered from folder listings that are looked at again
// only after Recheck(): within one frame each folder costs one look however many
// names are asked for, and a file added between frames is seen after the next
// Recheck().
#pragma once
#include "host/sys/folder_listing.h"
#include "host/sys/types.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

class LooseFileCache {
public:
    // 1 with the file's size when the path (Shift-JIS, relative to the game folder
    // or on a drive) names a regular file that opens; names match ignoring ASCII
    // case, as on the original file system.
    int Find(const char* path, u64* size);
    void Recheck();

private:
    struct File {
        bool exists = false;
        u64 size = 0;
    };
    struct PathHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };
    template <class T>
    using PathMap = std::unordered_map<std::string, T, PathHash, std::equal_to<>>;

    // Null for a folder that does not exist.
    PathMap<std::shared_ptr<const host::sys::FolderListing>> folders_;
    PathMap<File> files_;
};
