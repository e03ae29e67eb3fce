#include "engine/resources/loose_file_cache.h"

#include "host/sys/file.h"
#include "host/sys/file_reader.h"
#include "host/sys/sjis.h"

namespace {

// Offset just past the last separator that is not the second byte of a character.
size_t NameStart(std::string_view path) {
    size_t start = 0;
    for (size_t i = 0; i < path.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(path[i]);
        if (host::sys::IsSjisLead(c) && i + 1 < path.size()) {
            ++i;
        } else if (c == '/' || c == '\\') {
            start = i + 1;
        }
    }
    return start;
}

}  // namespace

int LooseFileCache::Find(const char* path, u64* size) {
    if (!path || !*path) return 0;
    const std::string_view full(path);
    const size_t nameAt = NameStart(full);
    if (nameAt == full.size()) return 0;
    size_t folderLength = nameAt;
    if (nameAt > 0) {
        folderLength = nameAt - 1;
        // A root keeps its separator: "" or "x:" alone would name another folder.
        if (folderLength == 0 || (folderLength == 2 && full[1] == ':')) folderLength = nameAt;
    }
    const std::string_view folder = full.substr(0, folderLength);

    auto dir = folders_.find(folder);
    if (dir == folders_.end()) {
        const std::string folderPath(folder);
        dir = folders_.emplace(folderPath, host::sys::ListFolder(folderPath.c_str())).first;
    }
    if (!dir->second || !dir->second->Contains(path + nameAt)) return 0;

    // Listed, but it may be a folder or refuse to open: that is asked once per path.
    auto file = files_.find(full);
    if (file == files_.end()) {
        File f;
        host::sys::FileInfo info;
        host::sys::FileReader reader;
        if (host::sys::StatFile(path, &info) && !info.isDirectory && reader.Open(path)) {
            f.exists = true;
            f.size = info.size;
        }
        file = files_.emplace(std::string(full), f).first;
    }
    if (!file->second.exists) return 0;
    if (size) *size = file->second.size;
    return 1;
}

void LooseFileCache::Recheck() {
    // Runs every frame: clearing an empty map still wipes its whole bucket
    // table, which only grows.
    if (!folders_.empty()) folders_.clear();
    if (!files_.empty()) files_.clear();
}
