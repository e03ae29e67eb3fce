// Drive kind and volume label in the numbering the update tool uses.
#pragma once
#include <cstddef>

namespace updater {

constexpr int kDriveKindOther = 0;
constexpr int kDriveKindFixed = 1;
constexpr int kDriveKindCdrom = 2;
constexpr int kDriveKindRemovable = 3;
constexpr int kDriveKindRamDisk = 4;
constexpr int kDriveKindRemote = 5;

// root is "x:\". The label is filled when it can be read (else left empty) and
// always terminated when labelSize > 0.
int QueryDriveInfo(const char* root, char* label, size_t labelSize);

}  // namespace updater
