// Builds pac archives for tests: a list of (name, bytes) in index order.
#pragma once
#include "host/sys/types.h"

#include <string>
#include <vector>

namespace testsupport {

struct PacItem {
    std::string name;   // Shift-JIS, without folder or extension
    std::string bytes;  // the entry's data, stored unchanged
};

constexpr u8 kDefaultPacNameLength = 16;

// The archive's bytes: header, index (names NUL-padded to nameLength, cut when longer),
// then the data of every item in order.
std::string BuildPac(const std::vector<PacItem>& items, u8 nameLength = kDefaultPacNameLength);

// Offset of the data area in an archive built by BuildPac.
u32 PacDataBase(size_t itemCount, u8 nameLength = kDefaultPacNameLength);

// Writes the archive to a Shift-JIS path through the host layer (relative paths land
// under the headless root). False when the file cannot be written.
bool WritePac(const char* path, const std::vector<PacItem>& items, u8 nameLength = kDefaultPacNameLength);

}  // namespace testsupport
