// A fuzzed "_filemacro" text, as an archive entry followed by another, read by
// the headless game at start-up; then every macro it defines is loaded as a
// picture, so cycles and deep nesting of macros are expanded for real.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "game/game_system.h"
#include "tests/fuzz/game_fuzz.h"
#include "tests/support/grp_encoder.h"
#include "tests/support/headless_game.h"

namespace {

// The pictures macros may name; the rest are missing.
std::string Picture(u32 seed) {
    const testsupport::GrpSource source = testsupport::MakeTestPicture(16, 16, seed, true);
    const testsupport::Bytes grp = testsupport::EncodeGrp(source, GRP_HUFFMAN_LZ);
    return std::string(grp.begin(), grp.end());
}

constexpr int kMacrosLoaded = 32;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string pictures[] = {Picture(1), Picture(2)};
    const std::string text(reinterpret_cast<const char*>(data), size);
    testsupport::HeadlessGame h;
    gamefuzz::AnswerNoBoxes();
    if (!h.AddIdleStartScript()) __builtin_trap();
    h.Folder().AddFile("chr/a.grp", pictures[0]);
    h.Folder().AddFile("chr/b.grp", pictures[1]);
    h.Folder().AddPacEntry("srp.pac", "_filemacro", text);
    h.Folder().AddPacEntry("srp.pac", "_after", "\nfm_after=a\n");

    GameSystem& game = h.Game();
    const FileMacroTable& macros = game.fileMacros;
    if (macros.Find("fm_after") >= 0 && text.find("after") == std::string::npos) __builtin_trap();
    for (int i = 0; i < macros.Count(); ++i) {
        const char* value = macros.Value(i);
        if (value && (!value[0] || std::strlen(value) >= size_t(kFileMacroLineSize))) __builtin_trap();
    }
    if (h.Start()) {
        for (int i = 0; i < macros.Count() && i < kMacrosLoaded; ++i) {
            const char* value = macros.Value(i);
            if (!value) continue;
            game.LoadImage(macros.Name(i), 1, RES_GRP);
            game.LoadCompositeImage(2, value);
        }
        for (int level = 0; level < kCompositeDepthLimit; ++level)
            if (game.graphicsManager.GetTexture(kCompositeScratchFirstSlot + level)->texture) __builtin_trap();
    }
    h.Shutdown();
    return 0;
}
