// Feeds arbitrary bytes as a BMP file to the loader, both row orders, and saves
// whatever loads. A second file puts the first bytes into the header fields of a
// plausible header, so the row reading is reached often too.
#include "engine/resources/dib_bitmap.h"
#include "host/sys/backend.h"
#include "tests/support/game_folder.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void Load(testsupport::GameFolder& game, const std::string& bytes, size_t size) {
    game.AddFile("f.bmp", bytes);
    DibBitmap bmp;
    if (bmp.LoadBmp("f.bmp", 1)) {
        if (bmp.BufferSize() > size) __builtin_trap();  // more pixels than the file held
        bmp.SaveBmp("out.bmp", 1, 1, 7, 5, 1);
    }
    bmp.LoadBmp("f.bmp", 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = (host::UseHeadless(), true);
    (void)ready;
    testsupport::GameFolder game;
    const std::string raw(reinterpret_cast<const char*>(data), size);
    Load(game, raw, size);

    if (size < 6) return 0;
    std::string file(54, '\0');
    file[0] = 'B';
    file[1] = 'M';
    file[14] = 40;
    file[18] = static_cast<char>(data[0] & 0x3F);  // width 0..63
    file[22] = static_cast<char>(data[1]);         // height, negative as well
    file[25] = static_cast<char>((data[1] & 0x80) ? 0xFF : 0);
    file[26] = 1;
    file[28] = static_cast<char>((data[2] & 1) ? 32 : 24);
    file[30] = static_cast<char>(data[2] >> 6);           // compression 0..3
    file[10] = static_cast<char>(54 + (data[3] & 0x0F));  // data offset
    file += raw.substr(4);
    Load(game, file, file.size());
    return 0;
}
