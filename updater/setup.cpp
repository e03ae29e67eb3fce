/*
 * Finds the update's files, reads where the game is installed and replaces the installed files one
 * by one. Configure has to run first: it copies the name lists, looks for a source folder and then
 * reads the setup record, which fills installFolder_. Update sets its own source folder from the
 * program's location, then sends each listed file that exists there through MakeParentFolders,
 * CopyOneFile and the time stamp. It goes on after a failed file and reports the count at the end.
 * Paths and texts are Shift-JIS, so the helpers step over two-byte characters when they cut or
 * split them.
 */
#include "updater/setup.h"

#include "host/sys/atomic_writer.h"
#include "host/sys/debug.h"
#include "host/sys/file.h"
#include "host/sys/file_meta.h"
#include "host/sys/file_reader.h"
#include "host/sys/sjis.h"
#include "host/window/message_box.h"
#include "updater/drive_info.h"
#include "updater/file_lists.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace updater {

namespace {

// "アップデートが完了しました。"
constexpr const char* kDoneText =
    "\x83\x41\x83\x62\x83\x76\x83\x66\x81\x5b\x83\x67\x82\xaa\x8a\xae\x97\xb9\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81\x42";
constexpr const char* kDoneCaption = "\x8f\x49\x97\xb9";  // "終了"
// "%d 個のファイルをアップデートできませんでした。"
constexpr const char* kFailedFormat =
    "%d \x8c\xc2\x82\xcc\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xf0\x83\x41\x83\x62\x83\x76\x83\x66\x81\x5b\x83\x67"
    "\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd\x81\x42";
// "アップデートを行えませんでした。"
constexpr const char* kNotRunText =
    "\x83\x41\x83\x62\x83\x76\x83\x66\x81\x5b\x83\x67\x82\xf0\x8d\x73\x82\xa6\x82\xdc\x82\xb9\x82\xf1\x82\xc5"
    "\x82\xb5\x82\xbd\x81\x42";
constexpr const char* kErrorCaption = "\x83\x47\x83\x89\x81\x5b";  // "エラー"
// "アップデートするファイルが見つかりませんでした。\n探したフォルダ：%s"
constexpr const char* kNothingFoundFormat =
    "\x83\x41\x83\x62\x83\x76\x83\x66\x81\x5b\x83\x67\x82\xb7\x82\xe9\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xaa"
    "\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd\x81\x42\n"
    "\x92\x54\x82\xb5\x82\xbd\x83\x74\x83\x48\x83\x8b\x83\x5f\x81\x46%s";

// One buffer shared by all copies, so two calls of CopyOneFile must not overlap.
u8 g_copyBuffer[kCopyBlockSize];

// Bounded copy that never ends inside a two-byte character.
void CopyText(char* out, size_t outSize, const char* in) {
    if (outSize == 0) return;
    size_t n = 0;
    if (in) {
        while (in[n] != '\0') {
            size_t width = (host::sys::IsSjisLead(static_cast<unsigned char>(in[n])) && in[n + 1] != '\0') ? 2 : 1;
            // Keeps one byte for the end mark. With outSize 4, "ab" followed by a two-byte
            // character stops at n = 2, since 2 + 2 >= 4, and only "ab" is stored.
            if (n + width >= outSize) break;
            n += width;
        }
        std::memcpy(out, in, n);
    }
    out[n] = '\0';
}

// False when the joined path does not fit; out is then empty.
bool JoinPath(char* out, size_t outSize, const char* folder, const char* name) {
    int n = std::snprintf(out, outSize, "%s/%s", folder, name);
    if (n < 0 || size_t(n) >= outSize) {
        if (outSize > 0) out[0] = '\0';
        return false;
    }
    return true;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Offset of the last separator that is not the second byte of a character, or -1.
long LastSeparator(const char* path) {
    // The second byte of a Shift-JIS character may be 0x5C, the same value as a backslash, so such
    // bytes are skipped rather than taken for separators.
    long last = -1;
    for (long i = 0; path[i] != '\0'; ++i) {
        if (host::sys::IsSjisLead(static_cast<unsigned char>(path[i])) && path[i + 1] != '\0') {
            ++i;
        } else if (IsSeparator(path[i])) {
            last = i;
        }
    }
    return last;
}

// A Linux folder from the root or a drive folder; anything else could send
// the files somewhere unintended.
bool IsAbsoluteFolder(const char* path) {
    bool rooted = IsSeparator(path[0]);
    // Or-ing 0x20 folds capitals to small letters. The tests stop at the first mismatch, so an
    // empty or one-letter path is never read past its end.
    bool drive = ((path[0] | 0x20) >= 'a' && (path[0] | 0x20) <= 'z') && path[1] == ':' && IsSeparator(path[2]);
    return (rooted || drive) && host::sys::DirectoryExists(path);
}

void Trace(const char* what, const char* path) {
    char line[kSetupPathSize + 64];
    std::snprintf(line, sizeof line, "update: %s %s\n", what, path);
    host::sys::DebugOutput(line);
}

}  // namespace

// Gives the program's folder without the separator after it: "/opt/tool/update" becomes
// "/opt/tool". Returns 0 and leaves out alone when the path is unknown, has no separator or does
// not fit with its end mark.
int GetProgramFolder(char* out, size_t outSize) {
    char path[kSetupPathSize];
    if (!host::sys::GetProgramPath(path, sizeof path)) return 0;
    long cut = LastSeparator(path);
    if (cut < 0) return 0;
    path[cut == 0 ? 1 : cut] = '\0';  // keep "/" for a program in the root
    if (std::strlen(path) >= outSize) return 0;
    std::memcpy(out, path, std::strlen(path) + 1);
    return 1;
}

Setup::Setup() {
    brand_[0] = traceKey_[0] = gameFolderName_[0] = title_[0] = sourceFolder_[0] = installFolder_[0] = '\0';
}

Setup::~Setup() {
    FreeNameList(installList_);
    FreeNameList(updateList_);
    FreeNameList(labelList_);
    CloseKey();
}

int Setup::Configure(const char* const* installList, const char* const* updateList, const char* const* labelList,
                     void* /*ownerData*/, host::window::WindowHandle ownerWindow, const char* brand, const char* title,
                     const char* gameFolderName, u32 /*requiredMegabytes*/) {
    installList_ = CopyNameList(installList_, installList, &installCount_);
    updateList_ = CopyNameList(updateList_, updateList, &updateCount_);
    labelList_ = CopyNameList(labelList_, labelList, &labelCount_);
    ownerWindow_ = ownerWindow;
    CopyText(brand_, sizeof brand_, brand);
    CopyText(title_, sizeof title_, title);
    CopyText(gameFolderName_, sizeof gameFolderName_, gameFolderName);

    LocateSource(gameFolderName_, installList_ && installList_[0][0] ? installList_[0] : kGameExecutable);
    // A separate buffer is needed because sourceFolder_ is both an input of the join and the place
    // its result goes.
    char source[kSetupPathSize];
    if (JoinPath(source, sizeof source, sourceFolder_, gameFolderName_)) {
        CopyText(sourceFolder_, sizeof sourceFolder_, source);
    }

    char trace[kSetupPathSize];
    std::snprintf(trace, sizeof trace, "Software\\%s\\%s", brand_, title_);
    CopyText(traceKey_, sizeof traceKey_, trace);

    installed_ = ReadRecord();
    return 1;
}

// Frees the old list before reading names, so names must not point into it. Null names give a list
// holding just the empty end entry; null is returned only when memory runs out, with the count set
// to 0.
SetupName* Setup::CopyNameList(SetupName* oldList, const char* const* names, i32* count) {
    FreeNameList(oldList);
    i32 n = 0;
    while (names && names[n] && names[n][0] != '\0') ++n;
    SetupName* list = new (std::nothrow) SetupName[n + 1];
    if (count) *count = list ? n : 0;
    if (!list) return nullptr;
    for (i32 i = 0; i < n; ++i) CopyText(list[i], kSetupNameSize, names[i]);
    list[n][0] = '\0';
    return list;
}

void Setup::FreeNameList(SetupName* list) { delete[] list; }

// Tries drives c to z for a CD-ROM whose label is in labelList_ and which holds the game
// executable, for example d:/ORVANTO/orvanto, and stores "d:". Otherwise the program's own folder
// is stored. The game folder name is left for Configure to append.
int Setup::LocateSource(const char* gameFolderName, const char* gameExecutable) {
    for (char letter = 'c'; letter <= 'z'; ++letter) {
        const char root[4] = {letter, ':', '\\', '\0'};
        char label[kSetupTextSize];
        if (QueryDriveInfo(root, label, sizeof label) != kDriveKindCdrom) continue;
        for (i32 i = 0; labelList_ && i < labelCount_; ++i) {
            if (std::strcmp(label, labelList_[i]) != 0) continue;
            char probe[kSetupPathSize];
            int n = std::snprintf(probe, sizeof probe, "%c:/%s/%s", letter, gameFolderName, gameExecutable);
            if (n < 0 || size_t(n) >= sizeof probe) continue;
            if (host::sys::FileReader f; f.Open(probe)) {
                const char drive[3] = {letter, ':', '\0'};
                CopyText(sourceFolder_, sizeof sourceFolder_, drive);
                return 1;
            }
        }
    }
    if (!GetProgramFolder(sourceFolder_, sizeof sourceFolder_)) sourceFolder_[0] = '\0';
    return 1;
}

// All three values and the folder check must succeed before a field changes, so a bad record
// leaves installFolder_ as it was. The returns after a failed ReadValue need no CloseKey because
// ReadValue closes the key itself.
int Setup::ReadRecord() {
    if (!OpenKey(kRecordKey)) return 0;
    char dir[kSetupTextSize];
    char cd[kSetupTextSize];
    u32 type = 0;
    if (!ReadValue("Dir", host::sys::kRegSz, dir, sizeof dir)) return 0;
    if (!ReadValue("CD", host::sys::kRegSz, cd, sizeof cd)) return 0;
    if (!ReadValue("InstType", host::sys::kRegDword, &type, sizeof type)) return 0;
    CloseKey();
    if (!IsAbsoluteFolder(dir)) return 0;
    CopyText(installFolder_, sizeof installFolder_, dir);
    CopyText(sourceFolder_, sizeof sourceFolder_, cd);
    installType_ = type;
    return 1;
}

int Setup::OpenKey(const char* subkey) {
    CloseKey();
    return key_.Open(subkey) ? 1 : 0;
}

void Setup::CloseKey() { key_.Close(); }

// Strings need a buffer of at least one byte and numbers at least four; another type counts as a
// failure. A failure closes the key, so reading further values then needs a new OpenKey.
int Setup::ReadValue(const char* name, u32 type, void* buffer, u32 size) {
    bool ok = false;
    if (buffer && type == host::sys::kRegSz && size > 0) {
        ok = key_.ReadString(name, static_cast<char*>(buffer), size);
    } else if (buffer && type == host::sys::kRegDword && size >= sizeof(u32)) {
        u32 value = 0;
        ok = key_.ReadDword(name, &value);
        if (ok) std::memcpy(buffer, &value, sizeof value);
    }
    if (!ok) CloseKey();
    return ok ? 1 : 0;
}

// Writes through an AtomicFileWriter, whose Commit is reached only when every step before it
// worked; until then the old destination stays. An empty source skips the loop and is committed as
// an empty file.
int Setup::CopyOneFile(const char* destination, const char* source, const char* /*name*/) {
    host::sys::FileReader in;
    u32 mode = 0;
    if (!in.Open(source) || !host::sys::GetFileMode(source, &mode)) return 0;
    host::sys::AtomicFileWriter out;
    if (!out.Open(destination)) return 0;
    // A "normal" file: the game executable stays executable, read-only is cleared.
    bool ok = out.SetMode((mode & 0777) | 0600);
    u64 copied = 0;
    while (ok && in.Remaining() > 0) {
        const size_t got = in.Read(g_copyBuffer, sizeof g_copyBuffer);
        // A read of 0 bytes while data should remain ends the loop as a failure instead of
        // repeating for ever.
        ok = got > 0 && out.Write(g_copyBuffer, got);
        copied += got;
    }
    // A source that changed while it was copied is not taken.
    host::sys::FileInfo sourceInfo;
    ok = ok && host::sys::StatFile(source, &sourceInfo) && sourceInfo.size == copied;
    return ok && out.Commit() ? 1 : 0;
}

// A result of 0 may mean an empty file, a folder or a path that cannot be queried.
u64 Setup::QueryFileSize(const char* path) {
    host::sys::FileInfo info;
    if (!host::sys::StatFile(path, &info) || info.isDirectory) return 0;
    return info.size;
}

// Makes each folder that stands before a separator, from the outside in: "movie/C04_m107.mpg"
// gives only installFolder_/movie. The part after the last separator is the file and is not
// created, nor is installFolder_ itself.
int Setup::MakeParentFolders(const char* name) {
    char folder[kSetupPathSize];
    for (size_t i = 0; name[i] != '\0'; ++i) {
        if (host::sys::IsSjisLead(static_cast<unsigned char>(name[i])) && name[i + 1] != '\0') {
            ++i;
            continue;
        }
        if (!IsSeparator(name[i]) || i == 0) continue;
        int n = std::snprintf(folder, sizeof folder, "%s/%.*s", installFolder_, int(i), name);
        if (n < 0 || size_t(n) >= sizeof folder) return 0;
        if (!host::sys::DirectoryExists(folder) && !host::sys::MakeDirectory(folder)) return 0;
    }
    return 1;
}

// Returns the number of files that failed, or -1 when no update took place. The caller must make
// sure that ReadRecord succeeded, because installFolder_ is used as it stands.
int Setup::Update() {
    char programFolder[kSetupPathSize];
    char folder[kSetupPathSize];
    if (!GetProgramFolder(programFolder, sizeof programFolder) ||
        !JoinPath(folder, sizeof folder, programFolder, gameFolderName_)) {
        host::window::MessageBox(nullptr, kNotRunText, kErrorCaption, host::window::MB_OK | host::window::MB_ICONERROR);
        return -1;
    }
    // The files come from beside the program, wherever it was started from.
    CopyText(sourceFolder_, sizeof sourceFolder_, folder);

    int failed = 0;
    int found = 0;
    const SetupName* lists[2] = {installList_, updateList_};
    for (const SetupName* list : lists) {
        for (i32 i = 0; list && list[i][0] != '\0'; ++i) {
            const char* name = list[i];
            char source[kSetupPathSize];
            char destination[kSetupPathSize];
            if (!JoinPath(source, sizeof source, folder, name) ||
                !JoinPath(destination, sizeof destination, installFolder_, name)) {
                ++failed;
                Trace("path too long for", name);
                continue;
            }
            if (!host::sys::FileExists(source)) continue;  // not part of this update
            ++found;
            // Times are stamped only on a file that was really replaced.
            host::sys::FileTimes times;
            // The order matters: times are taken before the copy reads the source and stamped
            // after it, because writing sets a new modification time. The first failing step skips
            // the rest for this file.
            if (!host::sys::GetFileTimes(source, &times) || !MakeParentFolders(name) ||
                !CopyOneFile(destination, source, name) || !host::sys::SetFileTimes(destination, times)) {
                ++failed;
                Trace("could not update", destination);
            }
        }
    }

    // A path that was too long raises failed but not found, so both must be 0 before the folder is
    // reported as having nothing to update.
    if (found == 0 && failed == 0) {
        // Started from the wrong folder, most likely: saying "complete" would hide it.
        char text[kSetupPathSize + 128];
        std::snprintf(text, sizeof text, kNothingFoundFormat, folder);
        std::fprintf(stderr, "%s\n", host::sys::SjisToUtf8(text).c_str());
        host::window::MessageBox(nullptr, text, kErrorCaption, host::window::MB_OK | host::window::MB_ICONERROR);
        return -1;
    }
    if (failed == 0) {
        host::window::MessageBox(nullptr, kDoneText, kDoneCaption, host::window::MB_OK | host::window::MB_ICONWARNING);
    } else {
        char text[kSetupTextSize];
        std::snprintf(text, sizeof text, kFailedFormat, failed);
        host::window::MessageBox(nullptr, text, kErrorCaption, host::window::MB_OK | host::window::MB_ICONERROR);
    }
    return failed;
}

}  // namespace updater
