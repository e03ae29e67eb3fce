// The demo game's scripts and "_system", assembled from demo/script as the demo
// build does, run on the whole game object: "start" shows its background,
// tells the story in the demo's message window (a click a page, or skip, or
// auto) and reaches its closing line.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "demo/message_window.h"
#include "game/game_system.h"
#include "host/sys/sjis.h"
#include "host/window/constants.h"
#include "host/window/headless.h"
#include "tests/support/grp_encoder.h"
#include "tests/support/headless_game.h"

namespace fs = std::filesystem;

namespace {

const fs::path kDemoScripts = fs::path(__FILE__).parent_path() / ".." / ".." / "demo" / "script";
constexpr int kFrameLimit = 2000;

std::string ReadWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string Sjis(const char* utf8) { return host::sys::Utf8ToSjis(utf8); }

class DemoScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        h = std::make_unique<testsupport::HeadlessGame>(Sjis(ReadWhole(kDemoScripts / "_system.txt").c_str()));
        int scripts = 0;
        for (const auto& entry : fs::directory_iterator(kDemoScripts)) {
            if (entry.path().extension() != ".scr") continue;
            std::string error;
            const std::string text = Sjis(ReadWhole(entry.path()).c_str());
            ASSERT_TRUE(h->AddScript(entry.path().stem().string(), text, &error)) << entry.path() << ": " << error;
            ++scripts;
        }
        ASSERT_GT(scripts, 0) << kDemoScripts;
        // The demo's background, as the demo build packs it (its own drawing aside).
        testsupport::GrpEncodeOptions opaque;
        opaque.alpha = false;
        const std::vector<u8> grp = testsupport::EncodeGrp(background, GRP_HUFFMAN_LZ, opaque);
        ASSERT_TRUE(h->Folder().AddPacEntry("grd.pac", "demo_bg", std::string(grp.begin(), grp.end())));
        for (const demo::WindowPicture& picture : demo::MessageWindowPictures()) {
            const std::vector<u8> bytes = testsupport::EncodeGrp(picture.source, GRP_HUFFMAN_LZ);
            ASSERT_TRUE(h->Folder().AddPacEntry("grd.pac", picture.name, std::string(bytes.begin(), bytes.end())));
        }
        ASSERT_EQ(h->Start(), 1);
    }

    GameSystem& Game() { return h->Game(); }
    bool In(const char* script) { return std::strcmp(Game().script.frame.name, script) == 0; }
    bool AtClosingLine() { return In("start") && Game().script.frame.position == u32(Game().script.RecordCount()); }
    bool PageDone() { return Game().screenSlots[SCREEN_SLOT_MESSAGE].state == SCR_TEXT_DONE; }
    const char* Name() { return Game().messageText.page.name; }
    const char* FirstLine() { return Game().messageText.page.lines[0]; }

    // Frames until `done` holds; false past the limit.
    template <class F>
    bool RunUntil(F done) {
        for (int frame = 0; frame < kFrameLimit; ++frame) {
            if (done()) return true;
            if (h->NextFrame() != 1) return false;
        }
        return done();
    }
    // The first page of the story, wholly revealed.
    void ToTheStory() {
        ASSERT_TRUE(RunUntil([&] { return In("story") && Game().gameMode == MODE_MESSAGE && PageDone(); }));
        h->RunFrames(2);
    }
    // Frame pixels of the first line's band that are the text's white.
    int WhiteTextPixels() {
        const int top = demo::kWindowY + 54, left = demo::kWindowX + 40;
        int white = 0;
        for (int y = top; y < top + 24; ++y)
            for (int x = left; x < demo::kWindowX + demo::kWindowWidth - 40; ++x) {
                const u32 p = h->FramePixel(x, y);
                white += (p & 0xFF) > 0xE0 && ((p >> 8) & 0xFF) > 0xE0 && ((p >> 16) & 0xFF) > 0xE0;
            }
        return white;
    }

    const testsupport::GrpSource background = testsupport::MakeTestPicture(800, 600, 21, false);
    std::unique_ptr<testsupport::HeadlessGame> h;
};

TEST_F(DemoScriptTest, StartRunsThroughItsFlowAndStoryToTheClosingLine) {
    int pages = 0;
    ASSERT_TRUE(RunUntil([&] {
        if (AtClosingLine()) return true;
        if (Game().gameMode == MODE_MESSAGE && PageDone() && In("story")) {
            ++pages;
            h->Click(400, 300);
        }
        return false;
    }));
    EXPECT_EQ(pages, 5);
    ASSERT_EQ(h->NextFrame(), 1);
    // Above and below the window the background shows.
    for (int y : {0, 299, 599})
        for (int x : {0, 401, 799})
            EXPECT_EQ(h->FramePixel(x, y), background.pixels[size_t(y) * 800 + x] | 0xFF000000u) << x << "," << y;
    // Narration begins with the indent "　".
    EXPECT_STREQ(FirstLine(), Sjis("　オルヴァント体験版へようこそ").c_str());

    // Every wrong turn stops on a line before the last one.
    const GameSystem& game = h->Game();
    EXPECT_EQ(game.script.Depth(), 0);
    EXPECT_EQ(game.script.frame.scriptId, 1u);
    EXPECT_EQ(host::window::headless::BoxCount(), 0);
}

TEST_F(DemoScriptTest, TheFirstLineShowsInTheWindowAndAClickBringsTheNext) {
    ASSERT_NO_FATAL_FAILURE(ToTheStory());
    EXPECT_STREQ(FirstLine(), Sjis("　夕暮れの丘に、やわらかな風が吹いていた。").c_str());
    EXPECT_STREQ(Name(), "");
    // The frame's pane lies over the background, the text white upon it.
    const int x = demo::kWindowX + demo::kWindowWidth / 2, y = demo::kWindowY + demo::kWindowHeight - 10;
    EXPECT_NE(h->FramePixel(x, y), background.pixels[size_t(y) * 800 + x] | 0xFF000000u);
    EXPECT_GT(WhiteTextPixels(), 100);

    h->Click(400, 300);
    const std::string mina = Sjis("ミナ");
    ASSERT_TRUE(RunUntil([&] { return std::strcmp(Name(), mina.c_str()) == 0; }));
    EXPECT_EQ(std::strncmp(FirstLine(), Sjis("「ねえソラ").c_str(), 10), 0);
    EXPECT_TRUE(In("story"));
}

TEST_F(DemoScriptTest, SkipAndAutoRunThroughTheStoryWithoutClicks) {
    struct Case {
        const char* what;
        u8 rightClick;  // the setting: 2 skip, 3 auto
        int frameLimit;
    };
    for (const Case& c : {Case{"skip", 2, 30}, Case{"auto", 3, 1500}}) {
        SCOPED_TRACE(c.what);
        SetUp();
        ASSERT_NO_FATAL_FAILURE(ToTheStory());
        Game().variables.sys[SYS_RCLICK] = c.rightClick;
        h->MouseDown(400, 300, MOUSE_RIGHT);
        h->NextFrame();
        h->MouseUp(400, 300, MOUSE_RIGHT);
        int frames = 0;
        while (frames < c.frameLimit && !AtClosingLine()) {
            ASSERT_EQ(h->NextFrame(), 1);
            ++frames;
        }
        EXPECT_TRUE(AtClosingLine()) << "stopped in " << Game().script.frame.name << " at "
                                     << Game().script.frame.position;
    }
}

}  // namespace
