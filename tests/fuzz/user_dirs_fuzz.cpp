// user-dirs.dirs text through the lookup of the documents folder.
#include "host/sys/detail/xdg.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const char* key : {"XDG_DOCUMENTS_DIR", "XDG_MUSIC_DIR", ""}) {
        const std::string dir = host::sys::XdgUserDir(text.c_str(), key, "/home/player");
        // Relative values are refused, so whatever comes back is absolute.
        if (!dir.empty() && dir[0] != '/') __builtin_trap();
    }
    return 0;
}
