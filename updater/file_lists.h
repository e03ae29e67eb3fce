// The update tool's fixed identity and the lists of files it copies.
#pragma once

namespace updater {

constexpr const char* kGameTitle = "Orvanto";
constexpr const char* kBrand = "HALVERN";
// The folder beside the tool that holds the game's files, and the disc's label.
constexpr const char* kGameFolderName = "ORVANTO";
constexpr const char* kGameExecutable = "orvanto";
constexpr const char* kRecordKey = "SOFTWARE\\HALVERN\\Orvanto";
// "Orvanto　セットアップ"
constexpr const char* kWindowClassName = "Orvanto\x81\x40\x83\x5a\x83\x62\x83\x67\x83\x41\x83\x62\x83\x76";
// Only installation looks at this.
constexpr unsigned kRequiredMegabytes = 4500;

constexpr int kInstallListCount = 90;
constexpr int kUpdateListCount = 10;
constexpr int kLabelListCount = 1;

// Each list ends with an empty name. Entry 0 of the install list is a placeholder
// that start-up replaces with the game executable.
extern const char* const kInstallFileList[kInstallListCount + 1];
extern const char* const kUpdateFileList[kUpdateListCount + 1];
extern const char* const kLabelList[kLabelListCount + 1];

}  // namespace updater
