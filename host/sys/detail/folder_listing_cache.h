// Case-insensitive name lookup in a folder, with the folder's listing kept between
// calls. A listing is used again only while the folder's identity and change times
// are as they were, and only once those times are old enough that a change within
// the same timestamp tick could not have been missed. Internal to host/sys.
#pragma once
#include <string>

namespace host::sys {

// The entry of folder whose name equals name ignoring ASCII case; the smallest such
// name (byte order) when several do. False when there is none or the folder cannot
// be read.
bool FindIgnoringCase(const std::string& folder, const std::string& name, std::string* found);

}  // namespace host::sys
