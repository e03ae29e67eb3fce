/*
 * Keeps a folder's entry names in a map keyed by their ASCII-lowercased form, so one hash lookup
 * finds a name in any case. Add and FindNative must fold alike; Contains converts Shift-JIS to
 * UTF-8 first, and ListFolder resolves the path before asking for the listing.
 */
#include "host/sys/folder_listing.h"

#include "host/sys/detail/folder_listing_cache.h"
#include "host/sys/file.h"
#include "host/sys/sjis.h"

#include <cstring>

namespace host::sys {
namespace {

std::string Fold(const std::string& s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace

void FolderListing::Add(const char* nativeName) {
    if (!nativeName || !*nativeName || std::strcmp(nativeName, ".") == 0 || std::strcmp(nativeName, "..") == 0) return;
    std::string& slot = byFoldedName_[Fold(nativeName)];
    // Keeping the smallest name makes the result independent of the order entries arrive in: of
    // "Data" and "DATA", "DATA" stays under the key "data".
    if (slot.empty() || std::strcmp(nativeName, slot.c_str()) < 0) slot = nativeName;
}

bool FolderListing::FindNative(const std::string& nativeName, std::string* found) const {
    auto hit = byFoldedName_.find(Fold(nativeName));
    if (hit == byFoldedName_.end()) return false;
    if (found) *found = hit->second;
    return true;
}

bool FolderListing::Contains(const char* sjisName) const {
    return sjisName && *sjisName && FindNative(SjisToUtf8(sjisName), nullptr);
}

std::shared_ptr<const FolderListing> ListFolder(const char* path) {
    if (!path) return nullptr;
    std::string native = NativePath(path);
    if (native.empty()) return nullptr;
    return ListNativeFolder(native);
}

}  // namespace host::sys
