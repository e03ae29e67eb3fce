// The update tool's one object: the lists of files it copies, where they come
// from, and the installed game's folder from the setup record.
#pragma once
#include "host/sys/registry.h"
#include "host/sys/types.h"
#include "host/window/window.h"

namespace updater {

constexpr int kSetupNameSize = 32;    // one list entry, terminator included
constexpr int kSetupTextSize = 260;   // titles and folders
constexpr int kSetupPathSize = 1024;  // a folder joined with names
constexpr int kCopyBlockSize = 65536;

using SetupName = char[kSetupNameSize];

class Setup {
public:
    Setup();
    virtual ~Setup();
    Setup(const Setup&) = delete;
    Setup& operator=(const Setup&) = delete;

    // Lists end with an empty name (or null). ownerData and requiredMegabytes
    // serve installation only.
    int Configure(const char* const* installList, const char* const* updateList, const char* const* labelList,
                  void* ownerData, host::window::WindowHandle ownerWindow, const char* brand, const char* title,
                  const char* gameFolderName, u32 requiredMegabytes);
    // Frees the old list and returns a deep copy of names with an empty entry
    // at its end (null when memory runs out); names are cut to 31 bytes.
    SetupName* CopyNameList(SetupName* oldList, const char* const* names, i32* count);
    void FreeNameList(SetupName* list);

    // Sets the source: a game disc's drive ("d:") or else the program's folder.
    int LocateSource(const char* gameFolderName, const char* gameExecutable);
    // 1 when the setup record holds all its values and names an existing
    // absolute install folder.
    int ReadRecord();
    int OpenKey(const char* subkey);
    void CloseKey();  // also when already closed
    // type is kRegSz (buffer of size bytes, always terminated) or kRegDword
    // (size 4). A failed read closes the key.
    int ReadValue(const char* name, u32 type, void* buffer, u32 size);

    // Copies through a temporary file beside the destination that replaces it
    // only when every read and write succeeded and the sizes agree; the old file
    // stays otherwise. 1 on success, 0 on failure.
    int CopyOneFile(const char* destination, const char* source, const char* name);
    // 0 when the file cannot be read.
    u64 QueryFileSize(const char* path);

    // Copies every list entry found in the game folder name's subfolder of the
    // program's own folder into the install folder and says how it went. Returns
    // the number of files that failed; -1 when the update could not run: the
    // program's folder is unknown, or not one listed file is there (said in a box
    // naming the folder, and on stderr).
    int Update();

    const SetupName* InstallList() const { return installList_; }
    const SetupName* UpdateList() const { return updateList_; }
    const SetupName* LabelList() const { return labelList_; }
    i32 InstallCount() const { return installCount_; }
    i32 UpdateCount() const { return updateCount_; }
    i32 LabelCount() const { return labelCount_; }
    const char* SourceFolder() const { return sourceFolder_; }
    const char* InstallFolder() const { return installFolder_; }
    u32 InstallType() const { return installType_; }
    u32 Installed() const { return installed_; }
    bool KeyOpen() const { return key_.IsOpen(); }
    host::window::WindowHandle OwnerWindow() const { return ownerWindow_; }

private:
    int MakeParentFolders(const char* name);

    SetupName* installList_ = nullptr;
    SetupName* updateList_ = nullptr;
    SetupName* labelList_ = nullptr;
    i32 installCount_ = 0;
    i32 updateCount_ = 0;
    i32 labelCount_ = 1;
    char brand_[kSetupTextSize];
    char gameFolderName_[kSetupTextSize];
    char title_[kSetupTextSize];
    char traceKey_[kSetupTextSize];  // "Software\brand\title", kept for installation
    char sourceFolder_[kSetupTextSize];
    char installFolder_[kSetupTextSize];
    u32 installType_ = 0;
    u32 installed_ = 0;
    host::sys::RegistryKey key_;
    host::window::WindowHandle ownerWindow_ = nullptr;
};

// The folder of the program's own file (its path cut at the last separator).
int GetProgramFolder(char* out, size_t outSize);

}  // namespace updater
