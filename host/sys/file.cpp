/*
 * Carries out file operations on Shift-JIS paths with either kind of slash by turning them into
 * native UTF-8 paths first. Resolve does that work: it picks a starting folder, folds the dots,
 * tries the spelling as given and then searches folder by folder ignoring case. The backend table
 * decides where relative paths start and what the program's own path is; the disk calls are the
 * same on both. Headless state sits in one struct with its mutex, and ResetHeadlessFiles gives it
 * a new temporary root.
 */
#include "host/sys/file.h"

#include "host/sys/detail/backend_choice.h"
#include "host/sys/detail/folder_listing_cache.h"
#include "host/sys/detail/headless_state.h"
#include "host/sys/folders.h"
#include "host/sys/headless.h"
#include "host/sys/sjis.h"

#include <dirent.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace host::sys {
namespace {

// The mutex m goes with the other members. madeRoot is kept apart from root because SetRoot may
// point root at a folder this process did not make, and removal goes by madeRoot.
struct HeadlessFiles {
    std::mutex m;
    std::string root;         // native
    std::string programPath;  // Shift-JIS; empty: "<root>/orvanto"
    std::string failSuffix;   // native spelling
    std::string madeRoot;     // the temporary root this process made, if any
    pid_t madeBy = 0;
};

HeadlessFiles& Headless() {
    static HeadlessFiles h;
    return h;
}

std::string HeadlessRoot() {
    HeadlessFiles& h = Headless();
    std::lock_guard<std::mutex> lock(h.m);
    return h.root;
}

// The game folder is the program's own folder, wherever it was started from.
const std::string& ProgramFolder() {
    static const std::string folder = [] {
        char buf[PATH_MAX];
        ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
        if (n <= 0) return std::string();
        buf[n] = '\0';
        std::string path(buf);
        size_t slash = path.rfind('/');
        // /opt/app/game gives /opt/app; a program directly under / keeps the slash, as an empty
        // result would mean the current folder.
        return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
    }();
    return folder;
}

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
    remove(path);
    return 0;
}

void RemoveTree(const std::string& folder) {
    // FTW_DEPTH visits the contents before their folder, which must be empty to be removed.
    // FTW_PHYS does not follow symbolic links, so a link goes but its target stays.
    if (!folder.empty()) nftw(folder.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

void RemoveMadeRootAtExit() {
    HeadlessFiles& h = Headless();
    // A forked child that exits must not take the parent's folder with it.
    if (h.madeBy == getpid()) RemoveTree(h.madeRoot);
}

bool IsSep(char c) { return c == '\\' || c == '/'; }

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoreAsciiCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (AsciiLower(*a) != AsciiLower(*b)) return false;
    return *a == *b;
}

bool EndsWithIgnoreAsciiCase(const std::string& s, const std::string& suffix) {
    if (suffix.size() > s.size()) return false;
    return EqualsIgnoreAsciiCase(s.c_str() + (s.size() - suffix.size()), suffix.c_str());
}

std::string Join(const std::string& folder, const std::string& name) {
    // An empty folder stands for the current one, so the name stays relative; a slash in front
    // would move it to the root.
    if (folder.empty()) return name;
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

std::atomic<u64> g_fileCalls{0};
std::atomic<bool> g_settleAtOnce{false};

bool Exists(const std::string& path) {
    struct stat st;
    detail::CountFileCall();
    return lstat(path.c_str(), &st) == 0;
}

// Splits a Shift-JIS path at '\' and '/', never at a trail byte, dropping "." and
// empty components and folding ".." as the original file calls did. Leading ".."
// that climb above a relative start are counted in *up.
std::vector<std::string> SplitComponents(const char* p, int* up) {
    std::vector<std::string> comps;
    std::string cur;
    *up = 0;
    auto flush = [&]() {
        if (cur.empty() || cur == ".") {
        } else if (cur == "..") {
            // For a\..\..\b the first .. removes a and the second raises the count to 1, leaving b
            // alone.
            if (!comps.empty())
                comps.pop_back();
            else
                ++*up;
        } else {
            comps.push_back(cur);
        }
        cur.clear();
    };
    for (size_t i = 0; p[i]; ++i) {
        unsigned char c = static_cast<unsigned char>(p[i]);
        // A trail byte can have the value of a backslash, so the pair is copied whole. A lead byte
        // right before the terminator is taken as a plain character, which keeps the loop inside
        // the string.
        if (IsSjisLead(c) && p[i + 1]) {
            cur.push_back(p[i]);
            cur.push_back(p[i + 1]);
            ++i;
        } else if (IsSep(p[i])) {
            flush();
        } else {
            cur.push_back(p[i]);
        }
    }
    flush();
    return comps;
}

struct FileOps {
    std::string (*gameFolder)();  // where relative paths start, native
    // The program's own file in Shift-JIS; false when it cannot be told.
    bool (*programPath)(std::string* sjis);
};

std::string RealGameFolder() { return ProgramFolder(); }

bool RealProgramPath(std::string* sjis) {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return false;
    buf[n] = '\0';
    *sjis = Utf8ToSjis(buf);
    return true;
}

bool HeadlessProgramPath(std::string* sjis) {
    HeadlessFiles& h = Headless();
    std::lock_guard<std::mutex> lock(h.m);
    *sjis = h.programPath.empty() ? Utf8ToSjis(Join(h.root, "orvanto").c_str()) : h.programPath;
    return true;
}

constexpr FileOps kRealFiles = {RealGameFolder, RealProgramPath};
constexpr FileOps kHeadlessFiles = {HeadlessRoot, HeadlessProgramPath};

constinit detail::BackendChoice<FileOps> g_files{&kRealFiles, &kHeadlessFiles};

// The FailOpenMatching switch, on either backend.
bool OpenRefused(const std::string& native) {
    HeadlessFiles& h = Headless();
    std::lock_guard<std::mutex> lock(h.m);
    // An empty suffix would match any path, so it is treated as switched off.
    return !h.failSuffix.empty() && EndsWithIgnoreAsciiCase(native, h.failSuffix);
}

}  // namespace

namespace {

// Resolves like NativePath; when the path exists as spelt, *st holds its stat and
// *statted is set, so callers that want the stat anyway save a system call.
std::string Resolve(const char* path, struct stat* st, bool* statted) {
    *statted = false;
    if (!path) return std::string();
    std::string base;
    bool floor;  // ".." cannot climb above base
    const char* rest = path;
    unsigned char first = static_cast<unsigned char>(path[0]);
    if (((first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z')) && path[1] == ':') {
        const char* folder = DriveFolder(static_cast<char>(first));
        if (!folder || !*folder) return std::string();
        base = folder;
        floor = true;
        rest = path + 2;
    } else if (IsSep(path[0])) {
        base = "/";
        floor = true;
    } else {
        base = g_files->gameFolder();
        floor = false;
    }

    int up = 0;
    std::vector<std::string> comps = SplitComponents(rest, &up);
    // Puts back the climbs that SplitComponents counted: ..\data from /opt/app starts at
    // /opt/app/.. and becomes /opt/app/../data. On a drive or from the root they are dropped.
    if (!floor)
        for (int i = 0; i < up; ++i) base = Join(base, "..");

    std::vector<std::string> names;
    names.reserve(comps.size());
    std::string exact = base;
    for (const std::string& c : comps) {
        names.push_back(SjisToUtf8(c.c_str()));
        exact = Join(exact, names.back());
    }
    if (exact.empty()) return ".";
    // Returned without a stat, so StatFile makes its own.
    if (names.empty()) return exact;
    detail::CountFileCall();
    if (stat(exact.c_str(), st) == 0) {
        *statted = true;
        return exact;
    }
    if (Exists(exact)) return exact;  // a dangling link keeps its spelling

    // Walks down from base and corrects one component at a time. If /g holds a folder data, then
    // DATA\New.txt becomes /g/data/New.txt: the folder takes its real spelling, and the missing
    // file keeps the one given, ready to be created.
    std::string cur = base;
    bool resolving = true;
    for (const std::string& name : names) {
        std::string candidate = Join(cur, name);
        if (resolving && !Exists(candidate)) {
            std::string found;
            if (FindIgnoringCase(cur, name, &found))
                candidate = Join(cur, found);
            else
                resolving = false;  // nothing below a missing folder can match
        }
        cur = candidate;
    }
    return cur;
}

}  // namespace

std::string NativePath(const char* path) {
    struct stat st;
    bool statted;
    return Resolve(path, &st, &statted);
}

FILE* OpenFile(const char* path, const char* mode) {
    if (!path || !mode) return nullptr;
    char m[16];
    size_t n = 0;
    // Drops t, which is not a standard fopen mode character: rt becomes r. Longer modes are cut at
    // 15 characters.
    for (const char* p = mode; *p && n < sizeof m - 1; ++p)
        if (*p != 't') m[n++] = *p;
    m[n] = '\0';
    std::string native = NativePath(path);
    if (native.empty() || OpenRefused(native)) return nullptr;
    detail::CountFileCall();
    FILE* f = std::fopen(native.c_str(), m);
    if (!f) return nullptr;
    // The original open refused folders; fopen here would hand one out for reading.
    struct stat st;
    if (fstat(fileno(f), &st) != 0 || S_ISDIR(st.st_mode)) {
        std::fclose(f);
        return nullptr;
    }
    return f;
}

bool FileExists(const char* path) {
    FileInfo info;
    return StatFile(path, &info) && !info.isDirectory;
}

bool DirectoryExists(const char* path) {
    FileInfo info;
    return StatFile(path, &info) && info.isDirectory;
}

bool MakeDirectory(const char* path) {
    std::string native = NativePath(path);
    if (native.empty()) return false;
    detail::CountFileCall();
    if (mkdir(native.c_str(), 0777) == 0) return true;
    // An existing folder is what the caller wanted.
    struct stat st;
    // errno is tested first, before stat can overwrite it.
    return errno == EEXIST && stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool RemoveFile(const char* path) {
    std::string native = NativePath(path);
    detail::CountFileCall();
    return !native.empty() && unlink(native.c_str()) == 0;
}

bool RenameFile(const char* from, const char* to) {
    std::string a = NativePath(from);
    // The target is looked up ignoring case too, so renaming to B.TXT where just b.txt exists
    // replaces b.txt.
    std::string b = NativePath(to);
    detail::CountFileCall();
    return !a.empty() && !b.empty() && std::rename(a.c_str(), b.c_str()) == 0;
}

bool StatFile(const char* path, FileInfo* info) {
    if (!info) return false;
    struct stat st;
    bool statted;
    std::string native = Resolve(path, &st, &statted);
    if (native.empty()) return false;
    if (!statted) {
        detail::CountFileCall();
        if (stat(native.c_str(), &st) != 0) return false;
    }
    // Devices, sockets and pipes count as not found; info is untouched on this and the earlier
    // failures.
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return false;
    info->size = S_ISREG(st.st_mode) ? static_cast<u64>(st.st_size) : 0;
    info->modifiedNs = static_cast<i64>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    info->changedNs = static_cast<i64>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    // Every write moves the change time to the clock's now; the modification time
    // may have been set to anything since.
    info->changedLately = ChangedLately(info->changedNs);
    info->isDirectory = S_ISDIR(st.st_mode);
    return true;
}

namespace {

bool CopyOut(const std::string& s, char* out, size_t outSize) {
    if (!out || outSize == 0) return false;
    // Needs room for the terminator: 5 bytes of text need an outSize of 6. Text that does not fit
    // is not shortened, since part of a path would name something else.
    if (s.size() >= outSize) {
        out[0] = '\0';
        return false;
    }
    std::memcpy(out, s.c_str(), s.size() + 1);
    return true;
}

}  // namespace

bool GetFullPath(const char* path, char* out, size_t outSize) {
    std::string native = NativePath(path);
    if (native.empty()) {
        if (out && outSize) out[0] = '\0';
        return false;
    }
    if (native[0] != '/') {
        char cwd[PATH_MAX];
        if (!getcwd(cwd, sizeof cwd)) return false;
        native = native == "." ? std::string(cwd) : Join(cwd, native);
        // Fold the ".." that a relative start kept.
        int up = 0;
        std::vector<std::string> comps = SplitComponents(native.c_str(), &up);
        native.clear();
        for (const std::string& c : comps) native += "/" + c;
        // No components left means the path folded back to the root itself.
        if (native.empty()) native = "/";
    }
    return CopyOut(Utf8ToSjis(native.c_str()), out, outSize);
}

bool GetProgramPath(char* out, size_t outSize) {
    std::string sjis;
    if (!g_files->programPath(&sjis)) {
        if (out && outSize) out[0] = '\0';
        return false;
    }
    return CopyOut(sjis, out, outSize);
}

namespace headless {

u64 FileCalls() { return g_fileCalls.load(std::memory_order_relaxed); }

// While on, ChangedLately answers false, so a folder listing may be cached right after a change.
void SettleFilesAtOnce(bool on) { g_settleAtOnce.store(on, std::memory_order_relaxed); }

void UseFiles(Backend b) {
    g_files.Use(b);
    // Atomic writes have a switch of their own and must follow the files, or the two would run on
    // different backends.
    detail::UseAtomicWrites(b);
}

void SetRoot(const char* nativeFolder) {
    HeadlessFiles& h = Headless();
    std::lock_guard<std::mutex> lock(h.m);
    // Null gives an empty root, so relative paths start at the current folder. A temporary root
    // made earlier stays recorded in madeRoot and is still removed later.
    h.root = nativeFolder ? nativeFolder : "";
    while (h.root.size() > 1 && h.root.back() == '/') h.root.pop_back();
}

const char* Root() {
    HeadlessFiles& h = Headless();
    std::lock_guard<std::mutex> lock(h.m);
    return h.root.c_str();
}

void SetProgramPath(const char* sjisPath) {
    HeadlessFiles& h = Headless();
    std::lock_guard<std::mutex> lock(h.m);
    h.programPath = sjisPath ? sjisPath : "";
}

void FailOpenMatching(const char* suffix) {
    std::string native = SjisToUtf8(suffix ? suffix : "");
    // The slashes are changed after the conversion to UTF-8, where a backslash byte is a real
    // backslash; in Shift-JIS it might be half of a character.
    for (char& c : native)
        if (c == '\\') c = '/';
    HeadlessFiles& h = Headless();
    std::lock_guard<std::mutex> lock(h.m);
    h.failSuffix = native;
}

}  // namespace headless

namespace detail {

void CountFileCall() { g_fileCalls.fetch_add(1, std::memory_order_relaxed); }

bool FilesSettleAtOnce() { return g_settleAtOnce.load(std::memory_order_relaxed); }

void ResetHeadlessFiles() {
    g_settleAtOnce.store(false, std::memory_order_relaxed);
    HeadlessFiles& h = Headless();
    std::lock_guard<std::mutex> lock(h.m);
    static bool atExitSet = false;
    if (!atExitSet) {
        // Registered after Headless() has built its struct. Exit runs handlers and static
        // destructors in reverse order, so the removal still finds the struct alive.
        std::atexit(RemoveMadeRootAtExit);
        atExitSet = true;
    }
    // The process check spares the parent's folder when a forked child resets.
    if (h.madeBy == getpid()) RemoveTree(h.madeRoot);
    h.madeRoot.clear();

    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/orvanto-host-XXXXXX";
    // mkdtemp writes the chosen name over the X characters, so it needs a writable, terminated
    // buffer.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data())) {
        char real[PATH_MAX];
        h.madeRoot = realpath(name.data(), real) ? real : name.data();
        h.madeBy = getpid();
        h.root = h.madeRoot;
    } else {
        // madeRoot stays empty here, so the shared folder is not removed later.
        h.root = "/tmp";
    }
    h.programPath.clear();
    h.failSuffix.clear();
    g_fileCalls.store(0, std::memory_order_relaxed);
}

}  // namespace detail

}  // namespace host::sys
