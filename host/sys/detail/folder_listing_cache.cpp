/*
 * Reads folder listings and keeps up to 256 of them by folder path, guarded by one mutex.
 * ListNativeFolder checks the folder with stat on every call, even when it then answers from the
 * map, and FindIgnoringCase searches the listing it returns. Listings are shared pointers, so a
 * caller's copy outlives its removal from the map.
 */
#include "host/sys/detail/folder_listing_cache.h"

#include "host/sys/detail/headless_state.h"

#include <dirent.h>
#include <sys/stat.h>
#include <cstring>
#include <ctime>
#include <mutex>
#include <unordered_map>

namespace host::sys {
namespace {

constexpr size_t kMaxCachedFolders = 256;
constexpr i64 kSettledNs = 3000000000ll;

struct Listing {
    dev_t dev = 0;
    ino_t ino = 0;
    i64 mtimeNs = 0;
    i64 ctimeNs = 0;
    std::shared_ptr<const FolderListing> names;
};

i64 Ns(const timespec& t) { return static_cast<i64>(t.tv_sec) * 1000000000ll + t.tv_nsec; }

bool ReadListing(const std::string& folder, FolderListing* out) {
    detail::CountFileCall();
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return false;
    while (dirent* e = readdir(dir)) out->Add(e->d_name);
    closedir(dir);
    return true;
}

std::mutex g_mutex;
std::unordered_map<std::string, Listing> g_listings;

}  // namespace

bool ChangedLately(i64 changeNs) {
    if (detail::FilesSettleAtOnce()) return false;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // A time in the future gives a negative age and counts as recent too.
    return Ns(now) - changeNs <= kSettledNs;
}

std::shared_ptr<const FolderListing> ListNativeFolder(const std::string& folder) {
    struct stat st;
    detail::CountFileCall();
    if (stat(folder.empty() ? "." : folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
    const i64 mtime = Ns(st.st_mtim), ctime = Ns(st.st_ctim);
    // The times are taken before the folder is read. A change during the read then gives the
    // folder newer times than those stored, and the next call reads it afresh.
    const bool settled = !ChangedLately(mtime > ctime ? mtime : ctime);
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        auto it = g_listings.find(folder);
        if (it != g_listings.end()) {
            const Listing& l = it->second;
            if (settled && l.dev == st.st_dev && l.ino == st.st_ino && l.mtimeNs == mtime && l.ctimeNs == ctime)
                return l.names;
            // Reached when the times or identity differ, or when the folder changed within the
            // last 3 seconds.
            g_listings.erase(it);
        }
    }
    auto names = std::make_shared<FolderListing>();
    if (!ReadListing(folder, names.get())) return nullptr;
    // A folder still changing is read for this call only.
    if (settled) {
        std::lock_guard<std::mutex> lock(g_mutex);
        // Drops the whole map when full instead of tracking which entry is oldest.
        if (g_listings.size() >= kMaxCachedFolders) g_listings.clear();
        g_listings[folder] = Listing{st.st_dev, st.st_ino, mtime, ctime, names};
    }
    return names;
}

bool FindIgnoringCase(const std::string& folder, const std::string& name, std::string* found) {
    std::shared_ptr<const FolderListing> listing = ListNativeFolder(folder);
    return listing && listing->FindNative(name, found);
}

}  // namespace host::sys
