// The demo game's scripts, assembled from demo/script as the demo build does,
// run on the whole game object: "start" must show its background and reach its
// closing line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "game/game_system.h"
#include "host/sys/backend.h"
#include "host/sys/clock.h"
#include "host/sys/headless.h"
#include "host/sys/sjis.h"
#include "host/window/headless.h"
#include "host/window/message_box.h"
#include "tests/support/grp_encoder.h"
#include "tests/support/headless_game.h"

namespace fs = std::filesystem;

namespace {

const fs::path kDemoScripts = fs::path(__FILE__).parent_path() / ".." / ".." / "demo" / "script";

std::string ReadWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(DemoScriptTest, StartRunsThroughItsFlowToTheClosingLine) {
    testsupport::HeadlessGame h(testsupport::SystemText("Demo", "Brand"));
    int scripts = 0;
    for (const auto& entry : fs::directory_iterator(kDemoScripts)) {
        if (entry.path().extension() != ".scr") continue;
        std::string error;
        const std::string text = host::sys::Utf8ToSjis(ReadWhole(entry.path()).c_str());
        ASSERT_TRUE(h.AddScript(entry.path().stem().string(), text, &error)) << entry.path() << ": " << error;
        ++scripts;
    }
    ASSERT_GT(scripts, 0) << kDemoScripts;
    // The demo's background, as the demo build packs it (its own drawing aside).
    const testsupport::GrpSource picture = testsupport::MakeTestPicture(800, 600, 21, false);
    testsupport::GrpEncodeOptions opaque;
    opaque.alpha = false;
    const std::vector<u8> grp = testsupport::EncodeGrp(picture, GRP_HUFFMAN_LZ, opaque);
    ASSERT_TRUE(h.Folder().AddPacEntry("grd.pac", "demo_bg", std::string(grp.begin(), grp.end())));

    ASSERT_EQ(h.Start(), 1);
    const GameSystem& game = h.Game();
    // The background comes in through a transition; the closing line follows it.
    for (int frame = 0; frame < 150 && game.script.frame.position < static_cast<u32>(game.script.RecordCount());
         ++frame)
        ASSERT_EQ(h.NextFrame(), 1);
    ASSERT_EQ(h.NextFrame(), 1);
    for (int y : {0, 299, 599})
        for (int x : {0, 401, 799})
            EXPECT_EQ(h.FramePixel(x, y), picture.pixels[size_t(y) * 800 + x] | 0xFF000000u) << x << "," << y;

    // Every wrong turn stops on a line before the last one.
    EXPECT_STREQ(game.script.frame.name, "start");
    EXPECT_EQ(game.script.frame.position, static_cast<u32>(game.script.RecordCount()));
    EXPECT_EQ(game.script.Depth(), 0);
    EXPECT_EQ(game.script.frame.scriptId, 1u);
    EXPECT_EQ(host::window::headless::BoxCount(), 0);
}

}  // namespace
