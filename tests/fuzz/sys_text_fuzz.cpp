// Shift-JIS text from archives and scripts through the host conversions, path
// resolution and the text-mode line reader.
#include "host/sys/backend.h"
#include "host/sys/file.h"
#include "host/sys/file_reader.h"
#include "host/sys/headless.h"
#include "host/sys/sjis.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    static bool ready = [] {
        host::UseHeadless();
        return true;
    }();
    (void)ready;
    if (size < 2) return 0;
    int lineSize = 1 + data[0] % 64;
    std::string text(reinterpret_cast<const char*>(data + 2), size - 2);

    const std::string path = std::string(host::sys::headless::Root()) + "/fz.txt";
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    // The whole text, or a region of it as an archive entry.
    host::sys::FileReader reader;
    const u64 offset = std::min<u64>((data[1] >> 1) % 4, text.size());
    const u64 length = std::min<u64>(data[1], text.size() - offset);
    if (data[1] % 2 ? reader.Open("fz.txt") : reader.Open("fz.txt", offset, length)) {
        char buf[65];
        std::memset(buf, 0x55, sizeof buf);
        while (reader.ReadTextLine(buf, lineSize)) {
            if (std::strlen(buf) >= static_cast<size_t>(lineSize)) __builtin_trap();
            if (reader.Tell() > reader.Size()) __builtin_trap();
        }
        if (buf[lineSize] != 0x55) __builtin_trap();
    }

    std::string name = text.c_str();  // up to the first NUL, as the engine's strings
    std::string utf8 = host::sys::SjisToUtf8(name.c_str());
    host::sys::Utf8ToSjis(utf8.c_str());
    host::sys::Utf8ToSjis(name.c_str());
    if (!name.empty() && name[0] != '/' && name[0] != '\\') host::sys::NativePath(name.c_str());
    return 0;
}
