// Folder listings kept between calls, for the case-insensitive name lookup and for
// ListFolder (folder_listing.h). A listing is used again only while the folder's
// identity and change times are as they were, and only once those times are old
// enough that a change within the same timestamp tick could not have been missed.
// Internal to host/sys.
#pragma once
#include "host/sys/folder_listing.h"
#include "host/sys/types.h"

#include <memory>
#include <string>

namespace host::sys {

// The entry of folder whose name equals name ignoring ASCII case; the smallest such
// name (byte order) when several do. False when there is none or the folder cannot
// be read.
bool FindIgnoringCase(const std::string& folder, const std::string& name, std::string* found);

// The listing of a native folder; null when it is no folder or cannot be read.
std::shared_ptr<const FolderListing> ListNativeFolder(const std::string& folder);

// Timestamps are coarse (a kernel tick; two seconds on FAT): true when a change at
// this time (nanoseconds since 1970) is so recent that another one within the same
// tick would leave the times as they are.
bool ChangedLately(i64 changeNs);

}  // namespace host::sys
