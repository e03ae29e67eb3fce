/*
 * Answers questions about special folders, drives, volume labels and free space through the table
 * of operations g_folders selects. The real table asks XDG, the mount table and statvfs; the
 * headless one returns what the headless setters stored in FolderState. Folder ids and drive
 * letters are checked and turned into indexes before a table is called, so the operations use them
 * unchecked. Paths stay native inside, and GetSpecialFolder converts its answer to Shift-JIS last.
 * One mutex that must not be locked twice by a thread guards FolderState, so no function may call
 * another that takes it while holding it.
 */
#include "host/sys/folders.h"

#include "host/sys/detail/backend_choice.h"
#include "host/sys/detail/drive_table.h"
#include "host/sys/detail/headless_state.h"
#include "host/sys/detail/xdg.h"
#include "host/sys/file.h"
#include "host/sys/headless.h"
#include "host/sys/sjis.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace host::sys {
namespace {

constexpr int kLetters = 26;
constexpr size_t kDriveFolderMax = 4096;
constexpr u64 kHeadlessDefaultFreeBytes = 100ull * 1024 * 1024 * 1024;

struct HeadlessDrive {
    bool set = false;
    u32 kind = kDriveNoRoot;
    std::string label;   // Shift-JIS
    std::string folder;  // native
};

// Holds the headless settings and also the buffers DriveFolder fills on either backend.
struct FolderState {
    std::mutex m;
    HeadlessDrive drives[kLetters];
    std::string special[3];  // AppData, CommonAppData, Personal; empty: under the root
    u64 freeBytes = kHeadlessDefaultFreeBytes;
    // DriveFolder hands out pointers into these, so they stay put.
    char folders[kLetters][kDriveFolderMax] = {};
};

FolderState& State() {
    // Built on first use, so a call from another file's static initialiser still finds it ready.
    static FolderState s;
    return s;
}

// These positions index FolderState::special, kSpecialIds and kDefaults, so all four must keep the
// same order.
int SpecialIndex(int id) {
    switch (id) {
        case kFolderAppData: return 0;
        case kFolderCommonAppData: return 1;
        case kFolderPersonal: return 2;
        default: return -1;
    }
}

int LetterIndex(char letter) {
    if (letter >= 'a' && letter <= 'z') return letter - 'a';
    if (letter >= 'A' && letter <= 'Z') return letter - 'A';
    return -1;
}

// "x:\", "x:/" or "x:".
int RootLetterIndex(const char* root) {
    // Each character is looked at only after the one before it proved not to be the terminator, so
    // short strings are not read past their end.
    if (!root || !root[0] || root[1] != ':') return -1;
    // Nothing may follow the separator: "d:\" gives 3, but "d:\x" gives -1.
    if (root[2] && ((root[2] != '\\' && root[2] != '/') || root[3])) return -1;
    return LetterIndex(root[0]);
}

// Makes each level in turn: for "/a/b" the empty part before the first slash is skipped, then "/a"
// and "/a/b" are made.
bool MakeFolders(const std::string& path) {
    std::string cur;
    size_t i = 0;
    while (i <= path.size()) {
        size_t next = path.find('/', i);
        if (next == std::string::npos) next = path.size();
        cur = path.substr(0, next);
        // The result is ignored because mkdir also fails for a folder that exists. The stat at the
        // end decides whether the whole path is there.
        if (!cur.empty()) mkdir(cur.c_str(), 0777);
        i = next + 1;
    }
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Copies all or nothing, since a cut Shift-JIS path could end inside a two-byte character or name
// another folder. A string of 10 bytes needs an outSize of at least 11.
bool CopyOut(const std::string& s, char* out, size_t outSize) {
    if (!out || outSize == 0) return false;
    if (s.size() >= outSize) {
        out[0] = '\0';
        return false;
    }
    std::memcpy(out, s.c_str(), s.size() + 1);
    return true;
}

bool Fail(char* out, size_t outSize) {
    if (out && outSize) out[0] = '\0';
    return false;
}

// Files under /proc report no useful size, so the text is read in blocks until nothing more comes.
// It is empty when neither table opens.
std::string ReadMountTableText() {
    std::string text;
    FILE* f = std::fopen("/proc/self/mounts", "rb");
    if (!f) f = std::fopen("/etc/mtab", "rb");
    if (!f) return text;
    char buf[8192];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
    return text;
}

// Parses the mount table anew on each call, so a disc mounted or removed meanwhile shows at the
// next question.
bool RealDrive(int index, DriveEntry* out) {
    DriveEntry drives[kMaxDrives];
    int count = ParseMountTable(ReadMountTableText().c_str(), drives, kMaxDrives);
    for (int i = 0; i < count; ++i)
        if (LetterIndex(drives[i].letter) == index) {
            *out = drives[i];
            return true;
        }
    return false;
}

std::string LabelOf(const DriveEntry& drive) {
    char device[PATH_MAX];
    // Only a device that is an absolute path can have a label link; sources such as "tmpfs" go
    // straight to the folder name below.
    if (!drive.device.empty() && drive.device[0] == '/' && realpath(drive.device.c_str(), device)) {
        const char* byLabel = "/dev/disk/by-label";
        if (DIR* dir = opendir(byLabel)) {
            std::string label;
            bool found = false;
            while (dirent* e = readdir(dir)) {
                if (e->d_name[0] == '.') continue;
                char target[PATH_MAX];
                std::string link = std::string(byLabel) + "/" + e->d_name;
                // The entries are links named after labels, so both sides are resolved to the
                // final device path before comparing. The match's own name, decoded, is the label.
                if (realpath(link.c_str(), target) && std::strcmp(target, device) == 0) {
                    label = DecodeLabelName(e->d_name);
                    found = true;
                    break;
                }
            }
            closedir(dir);
            if (found) return label;
        }
    }
    // Without a label the last part of the mount folder serves: "/media/disc1" gives "disc1".
    size_t slash = drive.folder.find_last_of('/');
    return slash == std::string::npos ? drive.folder : drive.folder.substr(slash + 1);
}

// Indexes are those of SpecialIndex and LetterIndex, already checked.
struct FolderOps {
    std::string (*specialFolder)(int index);  // native
    u32 (*driveKind)(int index);
    bool (*volumeLabel)(int index, std::string* sjis);
    std::string (*driveFolder)(int index);  // native; empty when none
    bool (*freeSpace)(const std::string& native, u64* bytes);
};

// Turns an index back into its folder id for XdgSpecialFolder.
constexpr int kSpecialIds[] = {kFolderAppData, kFolderCommonAppData, kFolderPersonal};

std::string RealSpecialFolder(int index) { return XdgSpecialFolder(kSpecialIds[index]); }

u32 RealDriveKind(int index) {
    DriveEntry drive;
    return RealDrive(index, &drive) ? drive.kind : kDriveNoRoot;
}

bool RealVolumeLabel(int index, std::string* sjis) {
    DriveEntry drive;
    if (!RealDrive(index, &drive)) return false;
    *sjis = Utf8ToSjis(LabelOf(drive).c_str());
    return true;
}

std::string RealDriveFolder(int index) {
    // Drive c is the root folder whatever the mount table says, so paths on it resolve even when
    // that table cannot be read.
    if (index == 'c' - 'a') return "/";
    DriveEntry drive;
    return RealDrive(index, &drive) ? drive.folder : std::string();
}

// f_bavail leaves out the blocks reserved for root and is counted in units of f_frsize, not
// f_bsize: 1000 blocks of 4096 give 4096000 bytes.
bool RealFreeSpace(const std::string& native, u64* bytes) {
    struct statvfs v;
    if (statvfs(native.c_str(), &v) != 0) return false;
    *bytes = static_cast<u64>(v.f_bavail) * static_cast<u64>(v.f_frsize);
    return true;
}

// A folder set by the test wins. The default is built after the lock is released, so Root() is not
// called under it.
std::string HeadlessSpecialFolder(int index) {
    std::string native;
    {
        FolderState& s = State();
        std::lock_guard<std::mutex> lock(s.m);
        native = s.special[index];
    }
    if (native.empty()) {
        static const char* const kDefaults[] = {"AppData", "AppData", "Documents"};
        native = std::string(headless::Root()) + "/" + kDefaults[index];
    }
    return native;
}

// A drive counts only once SetDrive has marked it; until then its letter answers as having no
// root.
u32 HeadlessDriveKind(int index) {
    FolderState& s = State();
    std::lock_guard<std::mutex> lock(s.m);
    return s.drives[index].set ? s.drives[index].kind : kDriveNoRoot;
}

bool HeadlessVolumeLabel(int index, std::string* sjis) {
    FolderState& s = State();
    std::lock_guard<std::mutex> lock(s.m);
    if (!s.drives[index].set) return false;
    *sjis = s.drives[index].label;
    return true;
}

std::string HeadlessDriveFolder(int index) {
    FolderState& s = State();
    std::lock_guard<std::mutex> lock(s.m);
    return s.drives[index].set ? s.drives[index].folder : std::string();
}

// The path plays no part: one figure stands for every drive.
bool HeadlessFreeSpace(const std::string&, u64* bytes) {
    FolderState& s = State();
    std::lock_guard<std::mutex> lock(s.m);
    *bytes = s.freeBytes;
    return true;
}

constexpr FolderOps kRealFolders = {RealSpecialFolder, RealDriveKind, RealVolumeLabel, RealDriveFolder, RealFreeSpace};
constexpr FolderOps kHeadlessFolders = {HeadlessSpecialFolder, HeadlessDriveKind, HeadlessVolumeLabel,
                                        HeadlessDriveFolder, HeadlessFreeSpace};

// constinit guarantees that this is set up at compile time, so folder calls made during static
// initialisation already have a table.
constinit detail::BackendChoice<FolderOps> g_folders{&kRealFolders, &kHeadlessFolders};

}  // namespace

bool GetSpecialFolder(int id, char* out, size_t outSize) {
    int index = SpecialIndex(id);
    if (index < 0) return Fail(out, outSize);
    // The result may come from a setting with trailing slashes. The loop below strips them but
    // stops at one character, so "/" itself survives.
    std::string native = g_folders->specialFolder(index);
    while (native.size() > 1 && native.back() == '/') native.pop_back();
    // The original folders always exist; callers only make their own folder inside.
    MakeFolders(native);
    return CopyOut(Utf8ToSjis(native.c_str()), out, outSize);
}

u32 GetDriveKind(const char* root) {
    int index = RootLetterIndex(root);
    return index < 0 ? kDriveNoRoot : g_folders->driveKind(index);
}

bool GetVolumeLabel(const char* root, char* out, size_t outSize) {
    int index = RootLetterIndex(root);
    std::string label;
    // Fail empties the buffer, so a caller that ignores the result still reads a terminated
    // string.
    if (index < 0 || !g_folders->volumeLabel(index, &label)) return Fail(out, outSize);
    return CopyOut(label, out, outSize);
}

const char* DriveFolder(char letter) {
    int index = LetterIndex(letter);
    if (index < 0) return "";
    // Asked before the lock is taken, because the headless operation locks the same mutex.
    std::string folder = g_folders->driveFolder(index);
    FolderState& s = State();
    std::lock_guard<std::mutex> lock(s.m);
    char* slot = s.folders[index];
    // A folder too long for the buffer is reported as none rather than cut, as a cut path could
    // name another folder.
    if (folder.size() >= kDriveFolderMax) folder.clear();
    // The buffer is written only when the folder differs, so repeated calls do not disturb a
    // caller still reading an earlier pointer. When the drive has changed, that earlier pointer
    // shows the new folder.
    if (folder != slot) std::memcpy(slot, folder.c_str(), folder.size() + 1);
    return slot;
}

bool GetFreeDiskSpace(const char* path, u64* freeBytes) {
    if (!path || !freeBytes) return false;
    std::string native = NativePath(path);
    // An empty path means the drive letter is unknown, and statvfs is not asked.
    return !native.empty() && g_folders->freeSpace(native, freeBytes);
}

OsVersion GetOsVersion() { return OsVersion(); }

namespace headless {

void UseFolders(Backend b) { g_folders.Use(b); }

void ClearDrives() {
    FolderState& s = State();
    std::lock_guard<std::mutex> lock(s.m);
    // Only the settings are reset. The buffers behind DriveFolder keep their text until its next
    // call for that letter.
    for (HeadlessDrive& d : s.drives) d = HeadlessDrive();
}

void SetDrive(char letter, u32 kind, const char* label, const char* nativeFolder) {
    int index = LetterIndex(letter);
    if (index < 0) return;
    FolderState& s = State();
    std::lock_guard<std::mutex> lock(s.m);
    HeadlessDrive& d = s.drives[index];
    d.set = true;
    d.kind = kind;
    d.label = label ? label : "";
    // Null becomes an empty folder, which DriveFolder reports like a missing drive although the
    // kind and label still answer.
    d.folder = nativeFolder ? nativeFolder : "";
    while (d.folder.size() > 1 && d.folder.back() == '/') d.folder.pop_back();
}

void SetSpecialFolder(int id, const char* nativeFolder) {
    int index = SpecialIndex(id);
    if (index < 0) return;
    FolderState& s = State();
    std::lock_guard<std::mutex> lock(s.m);
    // Null or an empty string brings back the default under the headless root.
    s.special[index] = nativeFolder ? nativeFolder : "";
}

void SetFreeDiskSpace(u64 bytes) {
    FolderState& s = State();
    std::lock_guard<std::mutex> lock(s.m);
    s.freeBytes = bytes;
}

}  // namespace headless

namespace detail {

// Restores the settings but leaves the chosen backend alone. ClearDrives locks the mutex itself,
// so it has to run before the lock here.
void ResetHeadlessFolders() {
    headless::ClearDrives();
    FolderState& s = State();
    std::lock_guard<std::mutex> lock(s.m);
    for (std::string& f : s.special) f.clear();
    s.freeBytes = kHeadlessDefaultFreeBytes;
}

}  // namespace detail

}  // namespace host::sys
