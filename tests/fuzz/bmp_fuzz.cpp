// Feeds arbitrary bytes as a BMP file to the loader, both row orders, and saves
// whatever loads.
#include "engine/resources/dib_bitmap.h"
#include "host/sys/backend.h"
#include "tests/support/game_folder.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = (host::UseHeadless(), true);
    (void)ready;
    testsupport::GameFolder game;
    game.AddFile("f.bmp", std::string(reinterpret_cast<const char*>(data), size));
    DibBitmap bmp;
    if (bmp.LoadBmp("f.bmp", 1)) {
        if (bmp.BufferSize() > size) __builtin_trap();  // more pixels than the file held
        bmp.SaveBmp("out.bmp", 1, 1, 7, 5, 1);
    }
    bmp.LoadBmp("f.bmp", 0);
    return 0;
}
