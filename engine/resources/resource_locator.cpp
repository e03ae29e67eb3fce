/*
 * Turns a resource name and kind into the place where its bytes lie, by walking a table of
 * candidate paths for that kind. Find checks the arguments, FindOnce tries the game folder and
 * then, for kinds allowed on disc, the medium's folder on a matching drive, and TryCandidates does
 * the walk through the two file caches. Those caches keep their answers until RecheckFiles runs.
 * The save folder is a separate job of the same object and shares only the name check and the path
 * helpers.
 */
#include "engine/resources/resource_locator.h"

#include "engine/platform/text_utils.h"
#include "host/sys/debug.h"
#include "host/sys/file.h"
#include "host/sys/folders.h"
#include "host/window/message_box.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

// "ゲームディスクをドライブに入れてください。"
constexpr const char kInsertDiscText[] =
    "\x83\x51\x81\x5b\x83\x80\x83\x66\x83\x42\x83\x58\x83\x4e\x82\xf0\x83\x68\x83\x89\x83\x43\x83\x75\x82\xc9"
    "\x93\xfc\x82\xea\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2\x81\x42";
// "確認"
constexpr const char kConfirmCaption[] = "\x8a\x6d\x94\x46";
// "セーブファイルを作成できませんでした"
constexpr const char kSaveFolderText[] =
    "\x83\x5a\x81\x5b\x83\x75\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xf0\x8d\xec\x90\xac\x82\xc5\x82\xab\x82\xdc"
    "\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd";

// A loose candidate is folder prefix + name + extension.
struct LoosePattern {
    // Prefix and suffix may be empty: the first movie pattern is the bare name, so a movie name
    // carries its own extension.
    const char* prefix;
    const char* suffix;
};

// One row of the table that is indexed by resource kind. A null archives pointer marks a kind that
// Find refuses, which is why the code behind Find uses the pointer unchecked.
struct KindCandidates {
    LoosePattern loose[kLooseCandidates];
    const char* const* archives;  // kResourceCandidates - kLooseCandidates names, or null
    // Lets the search go on to the game disc, and show the insert-disc box, once the local
    // candidates have failed.
    bool disc;
};

// Eight candidates less the two loose ones leave six. Each array below needs that many names,
// since a shorter list would be filled up with null pointers.
constexpr u32 kArchiveCandidates = kResourceCandidates - kLooseCandidates;

// Searched from left to right, so a name in grd_2.pac hides the same name in grd.pac. All image
// kinds share this list; only their loose folders differ.
constexpr const char* kImageArchives[kArchiveCandidates] = {"grd_2.pac", "Agrd.pac", "Bgrd.pac",
                                                            "Cgrd.pac",  "Dgrd.pac", "grd.pac"};
constexpr const char* kScriptArchives[kArchiveCandidates] = {"srp_6.pac", "srp_5.pac", "srp_4.pac",
                                                             "srp_3.pac", "srp_2.pac", "srp.pac"};
constexpr const char* kVoiceArchives[kArchiveCandidates] = {"vic_6.pac", "vic_5.pac", "vic_4.pac",
                                                            "vic_3.pac", "vic_2.pac", "vic.pac"};
constexpr const char* kSeArchives[kArchiveCandidates] = {"se_6.pac", "se_5.pac", "se_4.pac",
                                                         "se_3.pac", "se_2.pac", "se.pac"};
constexpr const char* kSseArchives[kArchiveCandidates] = {"sse_6.pac", "sse_5.pac", "sse_4.pac",
                                                          "sse_3.pac", "sse_2.pac", "sse.pac"};
constexpr const char* kMusArchives[kArchiveCandidates] = {"mus_6.pac", "mus_5.pac", "mus_4.pac",
                                                          "mus_3.pac", "mus_2.pac", "mus.pac"};
constexpr const char* kMovieArchives[kArchiveCandidates] = {"mov_6.pac", "mov_5.pac", "mov_4.pac",
                                                            "mov_3.pac", "mov_2.pac", "mov.pac"};

// The kind is the index, so the rows must stand in the order of the ResourceKind values; a row put
// in the middle would shift the ones after it.
constexpr KindCandidates kCandidates[kResourceKindCount] = {
    {{{"script/", ".txt"}, {"script/", ".sct"}}, kScriptArchives, false},  // RES_SCRIPT
    {{{"grp/", ".bmp"}, {"grp/", ".grp"}}, kImageArchives, true},          // RES_GRP
    {{{"chr/", ".tga"}, {"chr/", ".grp"}}, kImageArchives, true},          // RES_CHR
    {{{"system/", ".tga"}, {"system/", ".grp"}}, kImageArchives, true},    // RES_SYSTEM
    {{{"effect/", ".tga"}, {"effect/", ".grp"}}, kImageArchives, true},    // RES_EFFECT
    {{{"effect/", ".tga"}, {"effect/", ".grp"}}, kImageArchives, true},    // RES_EFFECT_2
    {{{"voice/", ".wav"}, {"voice/", ".ogg"}}, kVoiceArchives, true},      // RES_VOICE
    {{{"se/", ".wav"}, {"se/", ".ogg"}}, kSeArchives, false},              // RES_SE
    {{{"sse/", ".wav"}, {"sse/", ".ogg"}}, kSseArchives, false},           // RES_SSE
    {{{"mus/", ".wav"}, {"mus/", ".snd"}}, kMusArchives, true},            // RES_MUS
    {{{"", ""}, {"movie/", ""}}, kMovieArchives, true},                    // RES_MOVIE
    {{{"save/", ".bmp"}, {"save/", ".grp"}}, kImageArchives, false},       // RES_SAVE
    {{{nullptr, nullptr}, {nullptr, nullptr}}, nullptr, false},            // RES_PREFIXED_IMAGE
    {{{nullptr, nullptr}, {nullptr, nullptr}}, nullptr, false},            // RES_SAVE_PATH
    {{{"mask/", ".bmp"}, {"mask/", ".grp"}}, kImageArchives, true},        // RES_MASK
    {{{"photo/", ".bmp"}, {"photo/", ".grp"}}, kImageArchives, false},     // RES_PHOTO
};

// Relative path of candidate i of a kind; false when it does not fit.
bool CandidatePath(const KindCandidates& k, u32 i, const char* name, char* out, size_t outSize) {
    // For RES_SE and the name "door" this gives se/door.wav, se/door.ogg, then se_6.pac and so on
    // down to se.pac. From candidate 2 on the name plays no part in the path, only in the lookup
    // inside the archive.
    int n = i < kLooseCandidates ? std::snprintf(out, outSize, "%s%s%s", k.loose[i].prefix, name, k.loose[i].suffix)
                                 : std::snprintf(out, outSize, "%s", k.archives[i - kLooseCandidates]);
    // snprintf returns the length the whole text needs, so a value equal to outSize already means
    // the terminator pushed out a character.
    return n >= 0 && static_cast<size_t>(n) < outSize;
}

// Appends to a folder path; false (path unchanged) when it does not fit.
bool Append(char* path, size_t size, const char* a, const char* b) {
    size_t used = std::strlen(path);
    int n = std::snprintf(path + used, size - used, "%s%s", a, b);
    if (n < 0 || static_cast<size_t>(n) >= size - used) {
        // Cuts off the partial text, so that a failed append leaves the path as it was.
        path[used] = '\0';
        return false;
    }
    return true;
}

// A folder that already exists counts as success.
bool MakeFolder(const char* path) { return DirectoryExists(path) || host::sys::MakeDirectory(path); }

// The message is the same for each failure; the caption is what tells the stages apart.
void SaveFolderBox(const char* caption) {
    host::window::MessageBox(nullptr, kSaveFolderText, caption, host::window::MB_OK);
}

// Enough of a refused name to recognise it in the debugger output.
constexpr size_t kReportedNameSize = 128;

// A brand or game folder name from the configuration. One that could lead outside
// the base folder is left out, so that the saves stay inside it.
const char* SaveFolderName(const char* name) {
    // A null or empty name comes back as "", which AppendName takes as nothing to add, so the
    // result is never null.
    if (!name || !*name || IsSafeResourceName(name)) return name ? name : "";
    char shown[kReportedNameSize];
    // Shortened first, so that the fixed text around the name fits into the 96 bytes that line has
    // beyond it.
    CopyText(shown, sizeof shown, name);
    char line[kReportedNameSize + 96];
    std::snprintf(line, sizeof line, "save folder name \"%s\" refused: it leads outside the save folder's base\n",
                  shown);
    host::sys::DebugOutput(line);
    return "";
}

// Appends "\" and the name; an empty name adds nothing.
bool AppendName(char* path, size_t size, const char* name) { return !*name || Append(path, size, "\\", name); }

}  // namespace

// Judges the text alone, without asking the file system. ".." is refused wherever it stands, so
// "a..b" fails as well as "../a".
bool IsSafeResourceName(const char* name) {
    if (!name || !*name) return false;
    if (name[0] == '/' || name[0] == '\\') return false;
    // The cast keeps isalpha defined for bytes above 0x7F, which occur in Japanese names.
    if (std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':') return false;
    return std::strstr(name, "..") == nullptr;
}

// With mediaRead_ at 0 a new locator searches the game folder only, until SetMediaRead turns the
// disc on.
ResourceLocator::ResourceLocator() : mediaRead_(0), driveScan_(0), mediaVolume_{}, mediaFolder_{}, saveFolder_{} {}

ResourceLocator::~ResourceLocator() = default;

void ResourceLocator::Reset() { driveScan_ = 0; }

// Both texts are checked before either is copied, so a refused call leaves the former medium in
// place.
int ResourceLocator::SetMedia(const char* volumeLabel, const char* gameFolder) {
    if (!volumeLabel || !*volumeLabel || !gameFolder || !*gameFolder) return 0;
    CopyText(mediaVolume_, sizeof mediaVolume_, volumeLabel);
    CopyText(mediaFolder_, sizeof mediaFolder_, gameFolder);
    return 1;
}

// Needs a kind with archives, which Find has checked. With a null prefix the paths stay relative;
// with root "d:\" and media folder "game" a candidate becomes d:\game/grp/x.bmp. Nothing is
// written to out before a candidate matches.
int ResourceLocator::TryCandidates(const char* name, u32 kind, const char* prefix, ResourceRef* out) {
    const KindCandidates& k = kCandidates[kind];
    char rel[kFoundPathSize];
    char path[kFoundPathSize];
    for (u32 i = 0; i < kResourceCandidates; ++i) {
        // A path that is too long drops this candidate only; a later, shorter one may still match.
        if (!CandidatePath(k, i, name, rel, sizeof rel)) continue;
        const char* p = rel;
        if (prefix) {
            int n = std::snprintf(path, sizeof path, "%s%s/%s", prefix, mediaFolder_, rel);
            if (n < 0 || static_cast<size_t>(n) >= sizeof path) continue;
            p = path;
        }
        u64 offset = 0, size = 0;
        bool inside = true;
        if (i < kLooseCandidates) {
            if (!looseFiles_.Find(p, &size)) continue;
        } else {
            PacEntry entry;
            // PacIndexCache::Find would pass over an entry that is not readable and let the loop
            // reach an older archive, so Lookup is used and the flag is handed on.
            if (!pacCache_.Lookup(p, name, &entry)) continue;
            offset = entry.offset;
            size = entry.size;
            inside = entry.readable;
        }
        CopyText(out->path, sizeof out->path, p);
        CopyText(out->name, sizeof out->name, name);
        out->offset = offset;
        out->size = size;
        out->candidate = i;
        out->inside = inside ? 1 : 0;
        return 1;
    }
    return 0;
}

// Both caches are marked together, so that loose files and archives are judged by the same moment.
void ResourceLocator::RecheckFiles() {
    looseFiles_.Recheck();
    pacCache_.Recheck();
}

// Decides whether a missing disc is worth asking for. Movies count as installed when a movie
// folder lies beside the program, other kinds when any one of their archives exists.
bool ResourceLocator::InstalledLocally(u32 kind) {
    if (kind == RES_MOVIE) {
        char program[kFoundPathSize];
        char folder[kFoundPathSize];
        if (!host::sys::GetProgramPath(program, sizeof program)) return false;
        if (!SplitPath(program, folder, sizeof folder, 0, nullptr, 0, nullptr, 0)) return false;
        // No separator is added here, so this relies on SplitPath leaving one at the end of the
        // folder.
        if (!Append(folder, sizeof folder, "movie", "")) return false;
        return DirectoryExists(folder) != 0;
    }
    const KindCandidates& k = kCandidates[kind];
    for (u32 i = 0; i < kArchiveCandidates; ++i)
        if (FileExists(k.archives[i])) return true;
    return false;
}

// The checks are made here once; the private methods index the table with kind as it comes.
// Clearing out first means that each later refusal leaves an empty reference.
int ResourceLocator::Find(const char* name, u32 kind, int retry, ResourceRef* out) {
    if (!out) return 0;
    ClearResourceRef(out);
    if (!name || !*name || kind >= kResourceKindCount || !kCandidates[kind].archives) return 0;
    if (!IsSafeResourceName(name)) return 0;
    return FindOnce(name, kind, retry, out);
}

// With retry set and no disc ever inserted, the first pass shows the box and the five repeats show
// it once each, six in all. The repeats pass retry as 0, so the recursion goes one level deep.
int ResourceLocator::FindOnce(const char* name, u32 kind, int retry, ResourceRef* out) {
    if (TryCandidates(name, kind, nullptr, out)) return 1;
    if (!mediaRead_ || !kCandidates[kind].disc) return 0;

    bool installed = InstalledLocally(kind);
    char root[kDriveRootSize];
    // A matching drive settles the pass: a name that is missing on the right disc gives 0 without
    // the box.
    if (FindMediaDrive(root, sizeof root)) return TryCandidates(name, kind, root, out);
    // An installed game without its disc fails quietly instead of asking.
    if (installed) return 0;

    host::window::MessageBox(nullptr, kInsertDiscText, kConfirmCaption, host::window::MB_OK);
    if (retry) {
        for (int i = 0; i < kDiscRetries; ++i)
            if (FindOnce(name, kind, 0, out)) return 1;
    }
    return 0;
}

// Tries c: to z: from driveScan_ on, where 0 is c: and 3 is f:. A match leaves the index in place,
// so the next call tests that drive first; a scan without a match sets it back to c:.
int ResourceLocator::FindMediaDrive(char* outRoot, size_t outSize) {
    for (; driveScan_ <= static_cast<u32>('z' - 'c'); ++driveScan_) {
        char root[kDriveRootSize] = {static_cast<char>('c' + driveScan_), ':', '\\', '\0'};
        char label[kVolumeLabelSize] = {};
        if (GetDriveInfo(root, label, sizeof label) == 2 && std::strcmp(label, mediaVolume_) == 0) {
            CopyText(outRoot, outSize, root);
            return outRoot && outSize >= kDriveRootSize ? 1 : 0;
        }
    }
    driveScan_ = 0;
    return 0;
}

// Tries base folder, brand and game for types 1 to 3, and falls back to the program's folder when
// that yields no path. Type 1 with brand "B" and game "G" gives the application data folder
// followed by \B\G\. Empty names add nothing, so the base folder itself can be the result.
int ResourceLocator::SetupSaveFolder(u32 saveType, const char* brand, const char* game) {
    saveFolder_[0] = '\0';
    char program[kSaveFolderSize] = {};
    host::sys::GetProgramPath(program, sizeof program);

    // Old Windows redirected writes under the program files folder; there the
    // application data folder is the only safe choice.
    host::sys::OsVersion v = host::sys::GetOsVersion();
    // Platform 2 with version 6.0 or 6.1 is Windows Vista or 7. The override has to come before
    // the switch, which picks the base folder from saveType.
    if (v.platformId == 2 && v.major == 6 && (v.minor == 0 || v.minor == 1) &&
        (std::strstr(program, "Program Files") || (std::strstr(program, "Program") && std::strstr(program, "Files"))))
        saveType = 1;

    // One byte is left for the closing separator.
    char folder[kSaveFolderSize - 1] = {};
    int ok = 1;
    int base = 0;
    switch (saveType) {
        case 1: base = host::sys::kFolderAppData; break;
        case 2: base = host::sys::kFolderCommonAppData; break;
        case 3: base = host::sys::kFolderPersonal; break;
        default: break;
    }
    bool named = false;
    if (base) {
        brand = SaveFolderName(brand);
        game = SaveFolderName(game);
        if (!GetSpecialFolder(base, folder, sizeof folder) || !AppendName(folder, sizeof folder, brand)) {
            SaveFolderBox("Data Error 1");
        } else {
            // The brand folder is made here and the game folder at the end, so that the parent
            // exists before its child.
            if (!MakeFolder(folder)) {
                SaveFolderBox("Data Error 1");
                ok = 0;
            }
            named = AppendName(folder, sizeof folder, game);
            if (!named) SaveFolderBox("Data Error 2");
        }
        if (!named) {
            // An empty save folder would put the saves wherever relative paths lead.
            char line[96];
            std::snprintf(line, sizeof line, "save folder of save type %u has no name; the program's own is used\n",
                          static_cast<unsigned>(saveType));
            host::sys::DebugOutput(line);
            ok = 0;
        }
    }
    if (!named) {
        folder[0] = '\0';
        if (!SplitPath(program, folder, sizeof folder, 0, nullptr, 0, nullptr, 0) ||
            !Append(folder, sizeof folder, "save", "")) {
            // Relative paths start in the game folder, the program's own.
            CopyText(folder, sizeof folder, "save");
            // When a base folder was chosen, the failure has already been shown and ok is already
            // 0.
            if (!base) {
                SaveFolderBox("Data Error 2");
                ok = 0;
            }
        }
    }

    if (!MakeFolder(folder)) {
        SaveFolderBox("Data Error 2");
        ok = 0;
    }
    std::snprintf(saveFolder_, sizeof saveFolder_, "%s\\", folder);
    return ok;
}
