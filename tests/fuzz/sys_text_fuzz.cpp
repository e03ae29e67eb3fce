// Shift-JIS text from archives and scripts through the host conversions, path
// resolution and the text-mode line reader.
#include "host/sys/backend.h"
#include "host/sys/file.h"
#include "host/sys/sjis.h"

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
    i64 end = data[1] % 2 ? -1 : static_cast<i64>(data[1]);
    std::string text(reinterpret_cast<const char*>(data + 2), size - 2);

    FILE* f = fmemopen(text.data(), text.size(), "rb");
    if (f) {
        char buf[65];
        std::memset(buf, 0x55, sizeof buf);
        while (host::sys::ReadTextLine(buf, lineSize, f, end)) {
            if (std::strlen(buf) >= static_cast<size_t>(lineSize)) __builtin_trap();
        }
        if (buf[lineSize] != 0x55) __builtin_trap();
        std::fclose(f);
    }

    std::string name = text.c_str();  // up to the first NUL, as the engine's strings
    std::string utf8 = host::sys::SjisToUtf8(name.c_str());
    host::sys::Utf8ToSjis(utf8.c_str());
    host::sys::Utf8ToSjis(name.c_str());
    if (!name.empty() && name[0] != '/' && name[0] != '\\') host::sys::NativePath(name.c_str());
    return 0;
}
