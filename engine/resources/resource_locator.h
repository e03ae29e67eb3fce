// Finds a named resource: two loose-file patterns under the game folder, then six pac
// archives (newest patch first), then, when allowed, the game disc. It only says where
// the bytes are, as a resource reference that the loaders read through.
// Also builds and keeps the save folder.
#pragma once
#include "engine/resources/loose_file_cache.h"
#include "engine/resources/pac_index.h"
#include "engine/resources/resource_ref.h"
#include "host/sys/types.h"

enum ResourceKind : u32 {
    RES_SCRIPT = 0,
    RES_GRP = 1,
    RES_CHR = 2,
    RES_SYSTEM = 3,
    RES_EFFECT = 4,
    RES_EFFECT_2 = 5,
    RES_VOICE = 6,
    RES_SE = 7,
    RES_SSE = 8,
    RES_MUS = 9,
    RES_MOVIE = 10,
    RES_SAVE = 11,
    RES_PREFIXED_IMAGE = 12,  // takes two names; not locatable by name alone
    RES_SAVE_PATH = 13,       // likewise
    RES_MASK = 14,
    RES_PHOTO = 15,
};
constexpr u32 kResourceKindCount = 16;
constexpr u32 kResourceCandidates = 8;  // 0-1 loose files, 2-7 archives
constexpr u32 kLooseCandidates = 2;
constexpr size_t kMediaTextSize = 16;  // 15 bytes of text
constexpr size_t kSaveFolderSize = 1024;
constexpr size_t kDriveRootSize = 4;  // "x:\"
constexpr int kDiscRetries = 5;

// A name from a script, archive or configuration is refused when it could reach
// outside the game folder: "..", a leading "/" or "\", or a drive letter.
bool IsSafeResourceName(const char* name);

class ResourceLocator {
public:
    ResourceLocator();
    virtual ~ResourceLocator();

    // Clears the drive scan index.
    void Reset();
    // 1 with where the resource lies in *out; 0, *out cleared, when nothing was
    // found. The first candidate holding the name is the answer, even an archive
    // entry whose data lies outside its archive (reading it then fails); an older
    // archive's copy is never taken instead. May show the insert-disc box.
    // Answers from the folders and archives as they were when first looked at
    // since the last RecheckFiles(), without a file call per lookup.
    int Find(const char* name, u32 kind, int retry, ResourceRef* out);
    // Folders and archives are looked at again at their next use, so that files
    // added, replaced or removed since are seen. The game calls it once per frame.
    void RecheckFiles();
    // Keeps the first 15 bytes of each; 0 when either text is null or empty.
    int SetMedia(const char* volumeLabel, const char* gameFolder);
    void SetMediaRead(u32 flag) { mediaRead_ = flag; }
    // Root of the CD-ROM drive whose label is the medium's; out holds kDriveRootSize.
    int FindMediaDrive(char* outRoot, size_t outSize);
    // Builds and creates the save folder (0 program folder, 1 application data,
    // 2 common application data, 3 documents; others as 0). A brand or game name
    // that could lead outside the base folder is refused and left out. 0 when the
    // folder could not be made or named; a folder is kept all the same, never an
    // empty one: the program's own "save" when the chosen one has no name.
    int SetupSaveFolder(u32 saveType, const char* brand, const char* game);

    u32 MediaRead() const { return mediaRead_; }
    u32 DriveScanIndex() const { return driveScan_; }
    const char* SaveFolder() const { return saveFolder_; }

private:
    int FindOnce(const char* name, u32 kind, int retry, ResourceRef* out);
    int TryCandidates(const char* name, u32 kind, const char* prefix, ResourceRef* out);
    bool InstalledLocally(u32 kind);

    u32 mediaRead_;
    u32 driveScan_;
    char mediaVolume_[kMediaTextSize];
    char mediaFolder_[kMediaTextSize];
    char saveFolder_[kSaveFolderSize];
    LooseFileCache looseFiles_;
    PacIndexCache pacCache_;
};
