// The demo game folder as the build makes it, run on the whole game object:
// "start" walks through its flow, plays the stage sequence, tells the story in
// the demo's message window (a click a page, or skip, or auto) with a choice
// of two wishes, and reaches its closing line over a still page of the dawn
// background and both characters. A close request asks in the demo's own box.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "demo/message_window.h"
#include "demo/pictures.h"
#include "demo/system_pictures.h"
#include "engine/platform/text_utils.h"
#include "game/game_system.h"
#include "host/sys/sjis.h"
#include "host/window/constants.h"
#include "host/window/headless.h"
#include "tests/support/headless_game.h"
#include "tests/support/stage_pictures.h"

namespace fs = std::filesystem;

namespace {

const fs::path kDemoGame = ORVANTO_DEMO_GAME_DIR;
constexpr int kGirlLayer = kFirstFrontLayer + 1, kBoyLayer = kFirstFrontLayer + 2;
// A minute of frames: the stage sequence takes about 20 seconds.
constexpr int kFrameLimit = 60000 / int(testsupport::kFrameStepMs);

std::string ReadWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string Sjis(const char* utf8) { return host::sys::Utf8ToSjis(utf8); }

// What the run went through, gathered frame by frame.
struct Seen {
    std::set<u32> transitions;
    std::set<std::string> backgrounds;
    bool flash = false, quake = false;
    bool girlBetween = false;  // between the ends of her move
    bool boyGone = false;      // shown with alpha 0
    int pages = 0;             // story pages clicked on
    int choices = 0;
};

class DemoScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder's own "_system" in srp.pac, no loose one.
        h = std::make_unique<testsupport::HeadlessGame>("");
        for (const char* pac : {"srp.pac", "grd.pac"}) {
            const std::string bytes = ReadWhole(kDemoGame / pac);
            ASSERT_FALSE(bytes.empty()) << kDemoGame / pac;
            ASSERT_TRUE(h->Folder().AddFile(pac, bytes));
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
    // Frame pixels of a band that are the text's white.
    int WhitePixels(int left, int top, int right, int bottom) {
        int white = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) {
                const u32 p = h->FramePixel(x, y);
                white += (p & 0xFF) > 0xE0 && ((p >> 8) & 0xFF) > 0xE0 && ((p >> 16) & 0xFF) > 0xE0;
            }
        return white;
    }
    // The first line's band.
    int WhiteTextPixels() {
        const int top = demo::kWindowY + 54, left = demo::kWindowX + 40;
        return WhitePixels(left, top, demo::kWindowX + demo::kWindowWidth - 40, top + 24);
    }

    // The story's pages clicked on until the choice is on show.
    void ToTheChoice() {
        ASSERT_TRUE(RunUntil([&] {
            if (Game().gameMode == MODE_MESSAGE && PageDone() && In("story")) h->Click(400, 300);
            return ChoiceOpen();
        }));
        h->NextFrame();
    }
    // After the choice: pages clicked on until Sora's closing line is shown.
    void ToTheLastLine() {
        const std::string sora = Sjis("ソラ");
        ASSERT_TRUE(RunUntil([&] {
            const bool last = std::strcmp(Name(), sora.c_str()) == 0 && PageDone();
            if (!last && Game().gameMode == MODE_MESSAGE && PageDone()) h->Click(400, 300);
            return last;
        }));
    }
    bool ChoiceOpen() {
        return Game().gameMode == MODE_SELECT && Game().screenSlots[SCREEN_SLOT_SELECT].state == SCR_IDLE;
    }
    const Button& Item(int k) { return Game().widgets[Game().screenSlots[SCREEN_SLOT_SELECT].buttonsFirst + u32(k)]; }
    // Hover, then a click with its release seen.
    void ClickAt(int x, int y) {
        h->MoveMouse(x, y);
        h->NextFrame();
        h->Click(x, y);
        h->NextFrame();
    }
    // A click on item k of the open choice.
    void Choose(int k) {
        GameSystem& g = Game();
        const int index = int(g.screenSlots[SCREEN_SLOT_SELECT].buttonsFirst) + k;
        const SpriteState& at = g.widgets[index].sprite.current;
        ClickAt(int(at.x) + demo::kSelectWidth / 2, int(at.y) + demo::kSelectHeight / 2);
    }
    void CloseRequest() {
        host::window::headless::PushMessage(Game().gameWindow.Handle(), host::window::WM_CLOSE, 0, 0);
        h->NextFrame();
    }

    void RunToTheEnd(Seen* seen) {
        GameSystem& game = h->Game();
        int frame = 0;
        for (; frame < kFrameLimit && !AtClosingLine(); ++frame) {
            if (game.gameMode == MODE_MESSAGE && PageDone() && In("story")) {
                ++seen->pages;
                h->Click(400, 300);
            }
            if (ChoiceOpen() && In("story")) {
                ++seen->choices;
                Choose(0);
            }
            ASSERT_EQ(h->NextFrame(), 1);
            if (game.transition.running) seen->transitions.insert(game.transition.effectNumber);
            seen->backgrounds.insert(game.layerSets[0].GetEntry(0, 0)->name);
            seen->flash |= game.screenEffects.flashActive != 0;
            seen->quake |= game.screenEffects.quakeActive != 0;
            if (const Sprite* girl = Shown(kGirlLayer))
                seen->girlBetween |= girl->current.x > -199.0f && girl->current.x < -91.0f;
            if (const Sprite* boy = Shown(kBoyLayer)) seen->boyGone |= boy->current.alpha == 0.0f;
        }
        ASSERT_LT(frame, kFrameLimit) << "stopped in " << game.script.frame.name << " at "
                                      << game.script.frame.position;
        // The last step's picture is on screen.
        h->RunFrames(2);
    }

    const Sprite* Shown(int layer) {
        return h->Game().layerSets[0].GetBank(layer)->shown[0] ? testsupport::LayerSprite(h->Game(), 0, layer, 0)
                                                               : nullptr;
    }

    // The frame pixel at picture pixel (x, y) of a front layer's picture.
    u32 FrameAtPicture(int layer, int x, int y) {
        GameSystem& game = h->Game();
        const LayerImageEntry* entry = game.layerSets[0].GetEntry(layer, 0);
        const Sprite* s = testsupport::LayerSprite(game, 0, layer, 0);
        return h->FramePixel(x + entry->xOffset + int(s->current.x), y + entry->yOffset + int(s->current.y));
    }

    std::unique_ptr<testsupport::HeadlessGame> h;
};

TEST_F(DemoScriptTest, StartRunsThroughItsFlowStageAndStoryToTheClosingLine) {
    Seen seen;
    ASSERT_NO_FATAL_FAILURE(RunToTheEnd(&seen));
    GameSystem& game = h->Game();
    // Every wrong turn of the flow stops on a line before the last one.
    EXPECT_EQ(game.script.Depth(), 0);
    EXPECT_EQ(game.script.frame.scriptId, 1u);
    EXPECT_EQ(host::window::headless::BoxCount(), 0);
    EXPECT_EQ(seen.pages, 6);
    EXPECT_EQ(seen.choices, 1);
    // Narration begins with the indent "　".
    EXPECT_STREQ(FirstLine(), Sjis("　オルヴァント体験版へようこそ").c_str());

    // The still page: dawn, the girl on the left, the boy on the right, the
    // middle layer empty.
    EXPECT_STREQ(game.layerSets[0].GetEntry(0, 0)->name, "demo_dawn");
    EXPECT_STREQ(game.layerSets[0].GetEntry(kGirlLayer, 0)->name, "demo_girl");
    EXPECT_STREQ(game.layerSets[0].GetEntry(kBoyLayer, 0)->name, "demo_boy");
    ASSERT_NE(Shown(kGirlLayer), nullptr);
    ASSERT_NE(Shown(kBoyLayer), nullptr);
    EXPECT_EQ(Shown(kFirstFrontLayer), nullptr);

    const testsupport::GrpSource dawn = demo::DawnBackground();
    const testsupport::GrpSource girl = demo::GirlFigure(), boy = demo::BoyFigure();
    auto at = [](const testsupport::GrpSource& p, int x, int y) { return p.pixels[size_t(y) * p.width + x]; };
    // Sky between the two, and the sun.
    for (const auto& [x, y] : {std::pair{400, 20}, std::pair{400, 330}, std::pair{5, 5}})
        EXPECT_EQ(h->FramePixel(x, y), at(dawn, x, y)) << x << "," << y;
    // Opaque parts of each figure, face and clothes, lie over the background
    // (above the message window).
    for (const auto& [x, y] : {std::pair{180, 240}, std::pair{180, 226}, std::pair{180, 300}}) {
        EXPECT_EQ(FrameAtPicture(kGirlLayer, x, y), at(girl, x, y)) << "girl " << x << "," << y;
        EXPECT_EQ(FrameAtPicture(kBoyLayer, x, y), at(boy, x, y)) << "boy " << x << "," << y;
    }
}

TEST_F(DemoScriptTest, TheStagePlaysEachTransitionMovementAndEffect) {
    Seen seen;
    ASSERT_NO_FATAL_FAILURE(RunToTheEnd(&seen));
    // Strips, the 2 s fade, tiles, the 500 ms fade, the mosaic and the rule mask.
    for (u32 number : {4u, 2u, 20u, 1u, 32u, u32(TRANSITION_MASK)})
        EXPECT_EQ(seen.transitions.count(number), 1u) << "transition " << number;
    EXPECT_TRUE(seen.girlBetween);
    EXPECT_TRUE(seen.boyGone);
    // The firefly cells stepped on layer 0 between the dusk and the night.
    int cells = 0;
    for (const std::string& name : seen.backgrounds) cells += name.rfind("demo_fly", 0) == 0;
    EXPECT_GT(cells, 10);
    for (const char* name : {"demo_bg", "demo_night", "demo_dawn"}) EXPECT_EQ(seen.backgrounds.count(name), 1u) << name;
    EXPECT_TRUE(seen.flash);
    EXPECT_TRUE(seen.quake);
}

TEST_F(DemoScriptTest, TheFirstLineShowsInTheWindowAndAClickBringsTheNext) {
    ASSERT_NO_FATAL_FAILURE(ToTheStory());
    EXPECT_STREQ(FirstLine(), Sjis("　夜明けの丘に、やわらかな風が吹いていた。").c_str());
    EXPECT_STREQ(Name(), "");
    // The text lies white on the window's pane.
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
    for (const Case& c : {Case{"skip", 2, 60}, Case{"auto", 3, 2000}}) {
        SCOPED_TRACE(c.what);
        SetUp();
        ASSERT_NO_FATAL_FAILURE(ToTheStory());
        Game().variables.sys[SYS_RCLICK] = c.rightClick;
        h->MouseDown(400, 300, MOUSE_RIGHT);
        h->NextFrame();
        h->MouseUp(400, 300, MOUSE_RIGHT);
        int frames = 0;
        while (frames < c.frameLimit && !AtClosingLine()) {
            if (ChoiceOpen()) {
                // Skip stops at a choice when the player's setting says so.
                Choose(1);
                if (c.rightClick == 2) Game().messageText.skipMode = 1;
            }
            ASSERT_EQ(h->NextFrame(), 1);
            ++frames;
        }
        EXPECT_TRUE(AtClosingLine()) << "stopped in " << Game().script.frame.name << " at "
                                     << Game().script.frame.position;
    }
}

TEST_F(DemoScriptTest, TheStoryOffersTwoWishesAndItsLastLineFollowsTheOneKept) {
    const std::string sky = Sjis("「きっと晴れるさ"), again = Sjis("「うん、また来よう");
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        SetUp();
        ASSERT_NO_FATAL_FAILURE(ToTheChoice());
        GameSystem& g = Game();
        const ScreenSlot& slot = g.screenSlots[SCREEN_SLOT_SELECT];
        ASSERT_EQ(slot.buttonsEnd - slot.buttonsFirst, 2u);
        EXPECT_STREQ(Item(0).name, Sjis("wish_sky,明日の晴れを願う").c_str());
        EXPECT_STREQ(Item(1).name, Sjis("wish_again,また来られるよう願う").c_str());
        // Centred across the screen, stacked around the configured line, each
        // with its text on the choice picture.
        for (int i = 0; i < 2; ++i) {
            const SpriteState& at = Item(i).sprite.current;
            EXPECT_EQ(at.x, float((demo::kScreenWidth - demo::kSelectWidth) / 2));
            EXPECT_EQ(at.y, float(demo::kSelectPosY - demo::kSelectHeight - demo::kSelectHeight / 2 +
                                  i * (demo::kSelectHeight + demo::kSelectNextY)));
            const int x = int(at.x), y = int(at.y);
            EXPECT_GT(WhitePixels(x, y, x + demo::kSelectWidth, y + demo::kSelectHeight), 50) << "item " << i;
        }

        Choose(k);
        EXPECT_EQ(slot.state, SCR_FREE);
        ASSERT_NO_FATAL_FAILURE(ToTheLastLine());
        EXPECT_EQ(g.variables.glo[1], k + 1);
        const std::string& expected = k == 1 ? again : sky;
        EXPECT_EQ(std::strncmp(FirstLine(), expected.c_str(), expected.size()), 0);
    }
}

TEST_F(DemoScriptTest, TheWishChosenIsKeptInAGlobalVariable) {
    ASSERT_NO_FATAL_FAILURE(ToTheChoice());
    Choose(1);
    ASSERT_NO_FATAL_FAILURE(ToTheLastLine());
    EXPECT_EQ(Game().variables.glo[1], 2);
    EXPECT_EQ(std::strncmp(FirstLine(), Sjis("「うん、また来よう").c_str(), 10), 0);
}

TEST_F(DemoScriptTest, AClickOnAChoiceItemTakesItsBranch) {
    ASSERT_NO_FATAL_FAILURE(ToTheChoice());
    const SpriteState& at = Item(1).sprite.current;
    ClickAt(int(at.x) + demo::kSelectWidth / 2, int(at.y) + demo::kSelectHeight / 2);
    EXPECT_EQ(Game().screenSlots[SCREEN_SLOT_SELECT].state, SCR_FREE);
    EXPECT_EQ(Game().widgetCount, Game().messageText.windowButtonCount);
    EXPECT_EQ(std::strcmp(Game().script.frame.name, "story"), 0);
    ASSERT_NO_FATAL_FAILURE(ToTheLastLine());
    EXPECT_EQ(Game().variables.glo[1], 2);
    EXPECT_EQ(std::strncmp(FirstLine(), Sjis("「うん、また来よう").c_str(), 10), 0);
}

TEST_F(DemoScriptTest, ACloseRequestAsksInTheDemosOwnBox) {
    ASSERT_NO_FATAL_FAILURE(ToTheStory());
    GameSystem& g = Game();
    const u16 pageState = g.screenSlots[SCREEN_SLOT_MESSAGE].state;
    CloseRequest();
    ASSERT_EQ(g.confirmBox.open, 1u);
    EXPECT_EQ(g.gameMode, MODE_MESSAGE_BOX);
    EXPECT_EQ(host::window::headless::BoxCount(), 0);
    h->NextFrame();
    // The question's words and the two buttons' are drawn in the pictures.
    const int x = demo::kMessageX, y = demo::kMessageY;
    EXPECT_GT(WhitePixels(x, y, x + demo::kMessageWidth, y + demo::kMessageButtonY), 100);
    const int yesX = x + demo::kMessageButtonX + demo::kMessageButtonWidth / 2;
    const int noX = yesX + demo::kMessageButtonNextX,
              buttonY = y + demo::kMessageButtonY + demo::kMessageButtonHeight / 2;
    EXPECT_GT(WhitePixels(yesX - 40, buttonY - 15, noX + 40, buttonY + 15), 50);

    ClickAt(noX, buttonY);
    EXPECT_EQ(g.confirmBox.open, 0u);
    EXPECT_EQ(g.running, 1u);
    EXPECT_EQ(g.gameMode, MODE_MESSAGE);
    EXPECT_EQ(g.screenSlots[SCREEN_SLOT_MESSAGE].state, pageState);

    CloseRequest();
    h->NextFrame();
    ClickAt(yesX, buttonY);
    EXPECT_EQ(g.running, 0u);
    EXPECT_EQ(host::window::headless::BoxCount(), 0);
}

}  // namespace
