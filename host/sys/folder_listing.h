// The names in a folder, read once and kept, for callers that look many names up in
// the same folders and decide themselves when to look at a folder again (the
// resource locator, once per frame). Each name lookup through file.h checks its
// folder anew; this does not.
#pragma once
#include "host/sys/types.h"

#include <memory>
#include <string>
#include <unordered_map>

namespace host::sys {

class FolderListing {
public:
    // Native (UTF-8) entry name; "." and ".." are left out.
    void Add(const char* nativeName);
    // The entry whose name equals `nativeName` ignoring ASCII case; the smallest
    // such name (byte order) when several do.
    bool FindNative(const std::string& nativeName, std::string* found) const;
    // Whether an entry has this Shift-JIS name, ignoring ASCII case. Folders count
    // as entries too.
    bool Contains(const char* sjisName) const;
    size_t Size() const { return byFoldedName_.size(); }

private:
    std::unordered_map<std::string, std::string> byFoldedName_;
};

// What the folder (a Shift-JIS path, resolved as file.h resolves it) holds now:
// the kept listing when the folder has not changed since it was read, else a fresh
// one. Null when it is not a folder or cannot be read. The listing never changes
// afterwards; ask again to see later changes.
std::shared_ptr<const FolderListing> ListFolder(const char* path);

}  // namespace host::sys
