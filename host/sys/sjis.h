// Shift-JIS (code page 932) <-> UTF-8 at the edges of the host layer.
#pragma once
#include <string>

namespace host::sys {

// Invalid bytes become '?'. Never fails.
std::string SjisToUtf8(const char* sjis);
std::string Utf8ToSjis(const char* utf8);

// True when byte b starts a two-byte Shift-JIS character.
inline bool IsSjisLead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

}  // namespace host::sys
