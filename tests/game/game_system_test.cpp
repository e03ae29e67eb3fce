#include "game/game_system.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "game/program_entry.h"
#include "host/sys/backend.h"
#include "host/sys/clock.h"
#include "host/sys/headless.h"
#include "host/sys/memory.h"
#include "host/window/headless.h"
#include "host/window/message_box.h"
#include "tests/support/headless_game.h"

using namespace host::window;

namespace {

// "[ Title ]を終了してもよろしいですか？"
const char kQuitTitle[] =
    "[ Title ]\x82\xf0\x8f\x49\x97\xb9\x82\xb5\x82\xc4\x82\xe0\x82\xe6\x82\xeb\x82\xb5\x82\xa2\x82\xc5\x82\xb7"
    "\x82\xa9\x81\x48";
// "確認"
const char kConfirm[] = "\x8a\x6d\x94\x46";
// "このプログラムはすでに起動されています。"
const char kAlreadyRunning[] =
    "\x82\xb1\x82\xcc\x83\x76\x83\x8d\x83\x4f\x83\x89\x83\x80\x82\xcd\x82\xb7\x82\xc5\x82\xc9\x8b\x4e"
    "\x93\xae\x82\xb3\x82\xea\x82\xc4\x82\xa2\x82\xdc\x82\xb7\x81\x42";
// "ウィンドウの作成に失敗しました。"
const char kWindowFailed[] =
    "\x83\x45\x83\x42\x83\x93\x83\x68\x83\x45\x82\xcc\x8d\xec\x90\xac\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82\xdc"
    "\x82\xb5\x82\xbd\x81\x42";
// "エラー"
const char kError[] = "\x83\x47\x83\x89\x81\x5b";

// A started game on a fresh host, with the idle "start".
class GameSystemTest : public ::testing::Test {
protected:
    void Start() {
        ASSERT_TRUE(h.AddIdleStartScript());
        ASSERT_EQ(h.Start(), 1);
    }

    testsupport::HeadlessGame h;
};

constexpr u32 kMouseMessages[] = {WM_MOUSEMOVE,   WM_MOUSEWHEEL, WM_LBUTTONDOWN, WM_LBUTTONUP,
                                  WM_RBUTTONDOWN, WM_RBUTTONUP,  WM_MBUTTONDOWN, WM_MBUTTONUP};
constexpr u32 kProgramMessages[] = {WM_KEYDOWN, WM_CLOSE, WM_COMMAND, WM_CHAR, WM_PAINT};

using host::sys::ResidentPages;

// The program's game object lives in static storage, where pages never written
// cost nothing: building it must leave its large tables unwritten until a
// game uses their entries.
TEST(GameSystemStorageTest, ANewGameObjectLeavesItsLargeTablesUnwritten) {
    host::UseHeadless();
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    const size_t bytes = (sizeof(GameSystem) + page - 1) / page * page;
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(memory, MAP_FAILED);
    GameSystem* game = new (memory) GameSystem;
    struct Table {
        const char* name;
        const void* begin;
        size_t size;
    };
    const Table tables[] = {
        {"image textures", &game->graphicsManager.imageTextures, sizeof game->graphicsManager.imageTextures},
        {"text textures", &game->graphicsManager.textTextures, sizeof game->graphicsManager.textTextures},
        {"widgets", &game->widgets, sizeof game->widgets},
        {"layer sets", &game->layerSets, sizeof game->layerSets},
    };
    // The page that records which entries are built may be written.
    for (const Table& t : tables) EXPECT_LE(ResidentPages(t.begin, t.size), 1) << t.name;
    game->~GameSystem();
    munmap(memory, bytes);
}

TEST(GameSystemConfigTest, ReadsItsConfigurationFromALooseFileOrAnArchive) {
    const std::string text =
        "[GAMESYSTEM]\r\nGAME_TITLE=Title\r\nBRAND_NAME=Brand\r\nDEF_WINDOW_WIDTH=1024\r\n"
        "DEF_WINDOW_HEIGHT=768\r\n[END]\r\n";
    for (bool archived : {false, true}) {
        testsupport::HeadlessGame h("");
        if (archived) {
            h.Folder().SetSystemText(text);
            // A following entry must not be read as part of the configuration.
            h.Folder().AddPacEntry("srp.pac", "zz_next", "[GAMESYSTEM]\r\nGAME_TITLE=Other\r\n");
        } else {
            h.SetSystemText(text);
        }
        const GameSystem& system = h.Game();
        EXPECT_STREQ(system.gameTitle, "Title") << archived;
        EXPECT_STREQ(system.brandName, "Brand");
        EXPECT_STREQ(system.windowClassName, "-ADV GAME ENGINE SYSTEM- GN[ Title ] BN[ Brand ]");
        EXPECT_EQ(system.windowSizes.designWidth, 1024);
        EXPECT_EQ(system.windowSizes.designHeight, 768);
        EXPECT_EQ(system.running, 1u);
        EXPECT_EQ(system.exitRequest, 0u);
        EXPECT_EQ(system.systemMode, SYSTEM_GAME);
    }
}

TEST(GameSystemConfigTest, WithoutConfigurationKeepsBuiltInValues) {
    testsupport::HeadlessGame h("");
    const GameSystem& system = h.Game();
    EXPECT_STREQ(system.gameTitle, "");
    EXPECT_STREQ(system.brandName, "");
    EXPECT_STREQ(system.windowClassName, "");
    EXPECT_EQ(system.windowSizes.designWidth, 800);
    EXPECT_EQ(system.windowSizes.designHeight, 600);
}

TEST(GameSystemConfigTest, LongTitlesAreCutToTheirFields) {
    const std::string title(400, 'T'), brand(400, 'B');
    testsupport::HeadlessGame h(testsupport::SystemText(title, brand));
    GameSystem& system = h.Game();
    EXPECT_EQ(std::strlen(system.gameTitle), sizeof system.gameTitle - 1);
    EXPECT_EQ(std::strlen(system.brandName), sizeof system.brandName - 1);
    EXPECT_EQ(std::strlen(system.windowClassName), sizeof system.windowClassName - 1);
    EXPECT_EQ(std::strncmp(system.windowClassName, "-ADV GAME ENGINE SYSTEM- GN[ TTT", 32), 0);

    // The quit question holds the whole of the longest title.
    headless::QueueAnswer(IDNO);
    system.AskQuit();
    ASSERT_EQ(headless::BoxCount(), 1);
    const std::string question = headless::Box(0).text;
    EXPECT_EQ(question.substr(0, 2 + 255 + 2), "[ " + std::string(255, 'T') + " ]");
    EXPECT_EQ(question.substr(question.size() - 2), "\x81\x48");
}

TEST_F(GameSystemTest, StartShowsTheFramedWindowCentredAndShutdownRemovesIt) {
    Start();
    GameSystem& system = h.Game();
    WindowHandle window = system.gameWindow.Handle();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(IsVisible(window));
    EXPECT_EQ(system.gameWindow.Style() & WS_CAPTION, WS_CAPTION);
    int cw, ch, x, y, ow, oh;
    GetClientSize(window, &cw, &ch);
    EXPECT_EQ(cw, 800);
    EXPECT_EQ(ch, 600);
    GetWindowRect(window, &x, &y, &ow, &oh);
    EXPECT_EQ(x, (1920 - ow) / 2);
    EXPECT_EQ(y, (1080 - oh) / 2);
    EXPECT_EQ(system.frameTimer.Rate(), 30);
    EXPECT_EQ(system.input.Variables().clientWidth, 800);
    EXPECT_EQ(system.input.Variables().clientHeight, 600);

    // The mouse handlers write this game's input, the program's act on this game.
    const MessageHandlerTable& handlers = system.gameWindow.Handlers();
    EXPECT_EQ(handlers.Count(), 13);
    for (u32 m : kMouseMessages) {
        ASSERT_NE(handlers.Find(m), nullptr) << m;
        EXPECT_EQ(handlers.Find(m)->context, &system.input) << m;
    }
    for (u32 m : kProgramMessages) {
        ASSERT_NE(handlers.Find(m), nullptr) << m;
        EXPECT_EQ(handlers.Find(m)->context, &system) << m;
    }
    // Double clicks arrive as presses; nothing listens for them.
    EXPECT_EQ(handlers.Find(WM_LBUTTONDBLCLK), nullptr);

    EXPECT_EQ(h.Shutdown(), 1);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(handlers.Count(), 0);
    EXPECT_EQ(host::sys::TimerPeriodDepth(), 0);
}

TEST_F(GameSystemTest, FramesRunOnTicksAndButtonsAndPresentBlack) {
    Start();
    GameSystem& system = h.Game();
    h.Pump();
    EXPECT_EQ(system.Frame(), 0);  // no tick yet, nothing changed

    const int presents = headless::PresentCount();
    host::sys::headless::AdvanceTime(testsupport::kFrameStepMs);
    EXPECT_EQ(system.Frame(), 1);
    EXPECT_EQ(system.frameTime, host::sys::TimeMs());
    EXPECT_EQ(headless::PresentCount(), presents + 1);
    int w = 0, hgt = 0;
    const u32* pixels = h.LastFrame(&w, &hgt);
    ASSERT_NE(pixels, nullptr);
    ASSERT_EQ(w, 800);
    ASSERT_EQ(hgt, 600);
    for (int i = 0; i < w * hgt; i += 997) ASSERT_EQ(pixels[i] & 0x00FFFFFFu, 0u) << i;
    EXPECT_EQ(system.Frame(), 0);

    // A mouse move alone runs no frame; a button runs one at once.
    h.MoveMouse(100, 100);
    h.Pump();
    EXPECT_EQ(system.Frame(), 0);
    h.MouseDown(100, 100, MOUSE_RIGHT);
    h.Pump();
    EXPECT_EQ(system.Frame(), 1);
    EXPECT_EQ(system.input.Variables().buttons[MOUSE_RIGHT].state, INPUT_PRESSED);
    EXPECT_EQ(system.input.Variables().mouseX, 100);
}

TEST(GameSystemCopyTest, ASecondCopyOfTheGameIsRefused) {
    struct Case {
        const char* name;
        bool otherProcess;
    };
    for (Case c : {Case{"same process", false}, Case{"other process", true}}) {
        testsupport::HeadlessGame first;
        ASSERT_TRUE(first.AddIdleStartScript());
        testsupport::HeadlessGame second(first, testsupport::SystemText("Title", "Brand"));
        if (c.otherProcess) {
            headless::SimulateOtherWindow(first.Game().windowClassName, first.Game().gameTitle);
        } else {
            ASSERT_EQ(first.Start(), 1);
        }
        const int firstHandlers = first.Game().gameWindow.Handlers().Count();
        headless::QueueAnswer(IDOK);
        headless::QueueAnswer(IDOK);
        EXPECT_EQ(second.Start(), 0) << c.name;
        EXPECT_EQ(second.Game().gameWindow.Handle(), nullptr);
        EXPECT_EQ(second.Game().gameWindow.Handlers().Count(), 0);
        ASSERT_EQ(headless::BoxCount(), 2) << c.name;
        EXPECT_STREQ(headless::Box(0).text, kAlreadyRunning);
        EXPECT_STREQ(headless::Box(0).caption, "ERROR");
        EXPECT_STREQ(headless::Box(1).text, kWindowFailed);
        EXPECT_STREQ(headless::Box(1).caption, kError);
        if (!c.otherProcess) {
            // The running copy keeps its window and handlers.
            EXPECT_TRUE(IsWindow(first.Game().gameWindow.Handle()));
            EXPECT_EQ(first.Game().gameWindow.Handlers().Count(), firstHandlers);
            EXPECT_EQ(firstHandlers, 13);
        }
    }
}

// Two games started side by side in one process, each with its own window.
TEST(TwoGamesTest, ShareNoInputNoActiveFlagAndNoHandlers) {
    testsupport::HeadlessGame one(testsupport::SystemText("One", "Brand"));
    ASSERT_TRUE(one.AddIdleStartScript());
    testsupport::HeadlessGame two(one, testsupport::SystemText("Two", "Brand"));
    ASSERT_EQ(one.Start(), 1);
    ASSERT_EQ(two.Start(), 1);
    GameSystem& a = one.Game();
    GameSystem& b = two.Game();
    ASSERT_NE(a.gameWindow.Handle(), b.gameWindow.Handle());

    // A mouse move and a press sent to one window reach only that game.
    one.MoveMouse(120, 80);
    one.MouseDown(120, 80);
    one.Pump();
    EXPECT_EQ(a.input.Variables().mouseX, 120);
    EXPECT_EQ(a.input.Variables().mouseY, 80);
    EXPECT_EQ(a.input.Variables().buttons[MOUSE_LEFT].event, BUTTON_EVENT_DOWN);
    EXPECT_EQ(b.input.Variables().mouseX, -1);
    EXPECT_EQ(b.input.Variables().mouseY, -1);
    EXPECT_EQ(b.input.Variables().buttons[MOUSE_LEFT].event, BUTTON_EVENT_NONE);
    EXPECT_EQ(b.input.Variables().buttonEvent, 0u);
    one.MouseUp(120, 80);
    one.Pump();

    // Deactivating one leaves the other active.
    SendMessage(a.gameWindow.Handle(), WM_ACTIVATE, WA_INACTIVE, 0);
    EXPECT_EQ(a.gameWindow.IsActive(), 0u);
    EXPECT_EQ(b.gameWindow.IsActive(), 1u);

    // Each table calls back its own game: a close request reaches only the second.
    for (u32 m : kProgramMessages) {
        EXPECT_EQ(a.gameWindow.Handlers().Find(m)->context, &a) << m;
        EXPECT_EQ(b.gameWindow.Handlers().Find(m)->context, &b) << m;
    }
    SendMessage(b.gameWindow.Handle(), WM_CLOSE, 0, 0);
    EXPECT_EQ(b.exitRequest, 1u);
    EXPECT_EQ(a.exitRequest, 0u);

    // The first one's shutdown takes its handlers only.
    const int handlers = b.gameWindow.Handlers().Count();
    EXPECT_EQ(one.Shutdown(), 1);
    EXPECT_EQ(a.gameWindow.Handlers().Count(), 0);
    EXPECT_EQ(b.gameWindow.Handlers().Count(), handlers);
    two.MoveMouse(30, 40);
    two.Pump();
    EXPECT_EQ(b.input.Variables().mouseX, 30);
}

void AnyAnswer(const char*, const char*) {}

TEST_F(GameSystemTest, CloseRequestIsTakenByTheGameFrameOrAskedAtOnce) {
    Start();
    GameSystem& system = h.Game();
    WindowHandle window = system.gameWindow.Handle();

    SendMessage(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(system.exitRequest, 1u);
    EXPECT_TRUE(IsWindow(window));  // closing never destroys by itself
    EXPECT_EQ(headless::BoxCount(), 0);

    // The frame takes the request and ends skipping; how it asks is the
    // confirmation box's affair.
    headless::SetUnansweredHook(AnyAnswer);
    system.messageText.skipMode = 1;
    host::sys::headless::AdvanceTime(testsupport::kFrameStepMs);
    ASSERT_EQ(system.Frame(), 1);
    headless::SetUnansweredHook(nullptr);
    EXPECT_EQ(system.exitRequest, 0u);
    EXPECT_EQ(system.messageText.skipMode, 0u);
    const int boxes = headless::BoxCount();

    // In the display setup and during the mini-game there is no game frame to
    // answer: it asks at once.
    system.systemMode = SYSTEM_DISPLAY_SETUP;
    headless::QueueAnswer(IDYES);
    SendMessage(window, WM_CLOSE, 0, 0);
    ASSERT_EQ(headless::BoxCount(), boxes + 1);
    EXPECT_STREQ(headless::Box(boxes).text, kQuitTitle);
    EXPECT_STREQ(headless::Box(boxes).caption, kConfirm);
    EXPECT_EQ(headless::Box(boxes).style, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(system.exitRequest, 0u);
    EXPECT_EQ(system.running, 0u);

    system.running = 1;
    system.systemMode = SYSTEM_GAME;
    int standIn = 0;  // only its presence is looked at
    system.miniGame = reinterpret_cast<MiniGame*>(&standIn);
    headless::QueueAnswer(IDNO);
    SendMessage(window, WM_CLOSE, 0, 0);
    system.miniGame = nullptr;
    ASSERT_EQ(headless::BoxCount(), boxes + 2);
    EXPECT_STREQ(headless::Box(boxes + 1).text, kQuitTitle);
    EXPECT_EQ(system.exitRequest, 0u);
    EXPECT_EQ(system.running, 1u);
}

// A paint that arrives while a box is open in the middle of a frame.
struct PaintProbe {
    GameSystem* system = nullptr;
    int presentsBefore = 0, presentsAfter = 0;
    u32 pixel = 0;
};
PaintProbe gProbe;

void PaintInsideBox(const char*, const char*) {
    gProbe.presentsBefore = headless::PresentCount();
    SendMessage(gProbe.system->gameWindow.Handle(), WM_PAINT, 0, 0);
    gProbe.presentsAfter = headless::PresentCount();
    gProbe.pixel = headless::LastFrame(nullptr, nullptr)[0];
}

TEST_F(GameSystemTest, PaintDuringAFrameOnlyPresentsTheLastImage) {
    // A script that runs off its end at once: its report opens inside the first frame.
    ASSERT_TRUE(h.AddScript("start", "system 99\n"));
    ASSERT_EQ(h.Start(), 1);
    GameSystem& system = h.Game();
    WindowHandle window = system.gameWindow.Handle();

    // A last image that a draw would not make.
    std::vector<u32> marked(800 * 600, 0xFF123456u);
    PresentFrame(window, marked.data(), 800, 600, 800 * 4);

    gProbe = PaintProbe{&system};
    headless::SetUnansweredHook(PaintInsideBox);
    host::sys::headless::AdvanceTime(testsupport::kFrameStepMs);
    system.Frame();
    headless::SetUnansweredHook(nullptr);
    ASSERT_EQ(headless::BoxCount(), 1);
    EXPECT_EQ(gProbe.presentsAfter, gProbe.presentsBefore + 1);
    EXPECT_EQ(gProbe.pixel, 0xFF123456u);

    // Between frames a paint draws afresh.
    SendMessage(window, WM_PAINT, 0, 0);
    EXPECT_EQ(h.FramePixel(0, 0) & 0x00FFFFFFu, 0u);
}

}  // namespace
