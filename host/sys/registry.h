// Stands in for the machine's software key of the registry, read-only.
//
// Each key is a small UTF-8 text file below a root folder: the key
// "SOFTWARE\HALVERN\Orvanto" is the file "<root>/SOFTWARE/HALVERN/Orvanto.txt",
// every component matched case-insensitively (ASCII letters) as the registry does.
// One value per line:
//
//     Dir=sz:/home/me/Games/Orvanto
//     InstType=dword:1
//
// The name runs to the first '=' and is trimmed of spaces and tabs; it compares
// case-insensitively. "sz:" takes the rest of the line as it stands (a trailing
// "\r" dropped); "dword:" takes a decimal or 0x-hex number that fits 32 bits.
// Blank lines and lines starting with '#' or ';' are comments. Lines that do not
// parse are ignored, so their value reads as missing; of repeated names the first
// counts. Strings are handed out in Shift-JIS.
//
// Root, real backend: $ORVANTO_REGISTRY_ROOT when set; otherwise the key is
// looked for under "$XDG_CONFIG_HOME/orvanto/registry" (default ~/.config/...),
// then under "/etc/orvanto/registry". Headless: "<headless root>/registry".
// The game's installation writes these files; nothing here ever does.
#pragma once
#include <string>
#include <vector>
#include "host/sys/types.h"

namespace host::sys {

// Value types with their classic numbers.
constexpr u32 kRegSz = 1;
constexpr u32 kRegDword = 4;

// A key file larger than this is refused whole.
constexpr size_t kRegistryFileMax = 64 * 1024;

class RegistryKey {
public:
    RegistryKey() = default;
    ~RegistryKey() = default;
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    // subkey is Shift-JIS with '\' (or '/') between components; empty, "." and
    // ".." components are refused. False when the key's file is missing,
    // unreadable or too large.
    bool Open(const char* subkey);
    // Takes the values from a key file's text instead (the reader behind Open).
    bool LoadText(const char* text, size_t size);
    // Safe to call again, and on a key that never opened.
    void Close();
    bool IsOpen() const { return open_; }

    // False when the key is closed, the value is missing or of the other type, or
    // (strings) it does not fit in outSize bytes with its terminator; out is then
    // left as it was.
    bool ReadString(const char* name, char* out, size_t outSize) const;
    bool ReadDword(const char* name, u32* out) const;

private:
    struct Value {
        std::string name;  // Shift-JIS
        u32 type = 0;
        std::string text;  // Shift-JIS, kRegSz
        u32 number = 0;    // kRegDword
    };
    const Value* Find(const char* name, u32 type) const;
    void ParseLine(const char* line, size_t length);

    std::vector<Value> values_;
    bool open_ = false;
};

}  // namespace host::sys
