// Feeds arbitrary key-file text to the registry record reader and reads back
// the values the update tool asks for.
#include "host/sys/backend.h"
#include "host/sys/registry.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool headless = (host::UseHeadless(), true);
    (void)headless;
    host::sys::RegistryKey key;
    if (!key.LoadText(reinterpret_cast<const char*>(data), size)) return 0;
    char small[4];
    char path[260];
    u32 number = 0;
    for (const char* name : {"Dir", "CD", "InstType", ""}) {
        key.ReadString(name, small, sizeof small);
        key.ReadString(name, path, sizeof path);
        key.ReadDword(name, &number);
    }
    key.Close();
    return 0;
}
