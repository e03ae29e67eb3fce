#include "host/sys/detail/folder_listing_cache.h"

#include "host/sys/types.h"

#include <dirent.h>
#include <sys/stat.h>
#include <cstring>
#include <ctime>
#include <mutex>
#include <unordered_map>

namespace host::sys {
namespace {

constexpr size_t kMaxCachedFolders = 256;
// Timestamps are coarse (a kernel tick; two seconds on FAT), so a listing taken
// within this long of the folder's last change may miss a change in the same tick.
constexpr i64 kSettledNs = 3000000000ll;

struct Listing {
    dev_t dev = 0;
    ino_t ino = 0;
    i64 mtimeNs = 0;
    i64 ctimeNs = 0;
    std::unordered_map<std::string, std::string> byFoldedName;
};

std::string Fold(const char* s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

i64 Ns(const timespec& t) { return static_cast<i64>(t.tv_sec) * 1000000000ll + t.tv_nsec; }

bool ReadListing(const std::string& folder, Listing* out) {
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return false;
    out->byFoldedName.clear();
    while (dirent* e = readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        std::string& slot = out->byFoldedName[Fold(e->d_name)];
        if (slot.empty() || std::strcmp(e->d_name, slot.c_str()) < 0) slot = e->d_name;
    }
    closedir(dir);
    return true;
}

std::mutex g_mutex;
std::unordered_map<std::string, Listing> g_listings;

}  // namespace

bool FindIgnoringCase(const std::string& folder, const std::string& name, std::string* found) {
    struct stat st;
    if (stat(folder.empty() ? "." : folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    i64 mtime = Ns(st.st_mtim), ctime = Ns(st.st_ctim);
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    i64 newest = mtime > ctime ? mtime : ctime;
    bool settled = Ns(now) - newest > kSettledNs;
    std::string key = Fold(name.c_str());

    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_listings.find(folder);
    bool fresh = it != g_listings.end() && it->second.dev == st.st_dev && it->second.ino == st.st_ino &&
                 it->second.mtimeNs == mtime && it->second.ctimeNs == ctime;
    Listing scratch;
    Listing* listing;
    if (fresh && settled) {
        listing = &it->second;
    } else {
        if (settled) {
            if (it == g_listings.end()) {
                if (g_listings.size() >= kMaxCachedFolders) g_listings.clear();
                it = g_listings.emplace(folder, Listing()).first;
            }
            listing = &it->second;
        } else {
            // Still changing: read it for this call only.
            if (it != g_listings.end()) g_listings.erase(it);
            listing = &scratch;
        }
        listing->dev = st.st_dev;
        listing->ino = st.st_ino;
        listing->mtimeNs = mtime;
        listing->ctimeNs = ctime;
        if (!ReadListing(folder, listing)) {
            if (listing != &scratch) g_listings.erase(folder);
            return false;
        }
    }
    auto hit = listing->byFoldedName.find(key);
    if (hit == listing->byFoldedName.end()) return false;
    *found = hit->second;
    return true;
}

}  // namespace host::sys
