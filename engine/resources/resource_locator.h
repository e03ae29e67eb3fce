// Finds a named resource: two loose-file patterns under the game folder, then six pac
// archives (newest patch first), then, when allowed, the game disc. It only says where
// the bytes are; each consumer opens the file and reads from the offset itself.
// Also builds and keeps the save folder.
#pragma once
#include "engine/resources/pac_index.h"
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
constexpr size_t kFoundPathSize = 1024;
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

    // Clears the found result and the drive scan index.
    void Reset();
    // 1 with the found path, offset, size and candidate index; 0 when nothing was
    // found (the found result keeps the last hit). May show the insert-disc box.
    int Find(const char* name, u32 kind, int retry);
    // Keeps the first 15 bytes of each; 0 when either text is null or empty.
    int SetMedia(const char* volumeLabel, const char* gameFolder);
    void SetMediaRead(u32 flag) { mediaRead_ = flag; }
    // Root of the CD-ROM drive whose label is the medium's; out holds kDriveRootSize.
    int FindMediaDrive(char* outRoot, size_t outSize);
    // Builds and creates the save folder (0 program folder, 1 application data,
    // 2 common application data, 3 documents; others as 0). 0 when it could not be
    // made or named; the folder name is kept all the same.
    int SetupSaveFolder(u32 saveType, const char* brand, const char* game);

    const char* FoundPath() const { return foundPath_; }
    u32 FoundOffset() const { return foundOffset_; }
    u32 FoundSize() const { return foundSize_; }
    u32 CandidateIndex() const { return candidate_; }
    u32 MediaRead() const { return mediaRead_; }
    u32 DriveScanIndex() const { return driveScan_; }
    const char* SaveFolder() const { return saveFolder_; }

private:
    int FindOnce(const char* name, u32 kind, int retry);
    int TryCandidates(const char* name, u32 kind, const char* prefix);
    bool InstalledLocally(u32 kind);

    char foundPath_[kFoundPathSize];
    u32 foundOffset_;
    u32 foundSize_;
    u32 candidate_;
    u32 mediaRead_;
    u32 driveScan_;
    char mediaVolume_[kMediaTextSize];
    char mediaFolder_[kMediaTextSize];
    char saveFolder_[kSaveFolderSize];
    PacIndexCache pacCache_;
};
