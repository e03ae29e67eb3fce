/*
 * Translates the host's drive kinds into the updater's own numbers and reads the volume label on
 * the way.
 */
#include "updater/drive_info.h"

#include "host/sys/folders.h"

namespace updater {

int QueryDriveInfo(const char* root, char* label, size_t labelSize) {
    if (label && labelSize > 0) {
        label[0] = '\0';
        // Emptied again on failure, so that a partly written label is not left for the caller.
        if (!host::sys::GetVolumeLabel(root, label, labelSize)) label[0] = '\0';
        label[labelSize - 1] = '\0';
    }
    switch (host::sys::GetDriveKind(root)) {
        case host::sys::kDriveFixed: return kDriveKindFixed;
        case host::sys::kDriveCdrom: return kDriveKindCdrom;
        case host::sys::kDriveRemovable: return kDriveKindRemovable;
        case host::sys::kDriveRamDisk: return kDriveKindRamDisk;
        case host::sys::kDriveRemote: return kDriveKindRemote;
        default: return kDriveKindOther;
    }
}

}  // namespace updater
