// The SDL backend on SDL's dummy video driver: real SDL windows and window
// surfaces, no display. The driver saves every surface it is given to show
// as a picture file, which is how these tests count what reached the screen.
#include <SDL2/SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/sys/backend.h"
#include "host/sys/headless.h"
#include "host/window/detail/frame_scale.h"
#include "host/window/detail/native_window.h"
#include "host/window/headless.h"
#include "host/window/window.h"

namespace fs = std::filesystem;
namespace hw = host::window;

namespace {

constexpr int kWidth = 64, kHeight = 48;

std::vector<hw::Message> g_seen;

iptr_t RecordingProc(hw::WindowHandle w, u32 message, uptr_t wparam, iptr_t lparam) {
    hw::Message m;
    m.window = w;
    m.message = message;
    m.wparam = wparam;
    m.lparam = lparam;
    g_seen.push_back(m);
    return hw::DefWindowProc(w, message, wparam, lparam);
}

// Left half one colour, right half another, the two far corners marked.
std::vector<u32> Frame(u32 left, u32 right) {
    std::vector<u32> f(size_t(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) f[size_t(y) * kWidth + x] = x < kWidth / 2 ? left : right;
    f.front() = 0xFF000000;
    f.back() = 0xFFFFFFFF;
    return f;
}

class SdlBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_VIDEO_DUMMY_SAVE_FRAMES", "1", 1);
        char folder[] = "/tmp/orvanto-sdl-backend-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        folder_ = folder;
        previous_ = fs::current_path();
        fs::current_path(folder_);
        g_seen.clear();
        host::UseHeadless();
        hw::headless::Use(host::Backend::Real);
    }
    void TearDown() override {
        host::UseHeadless();
        fs::current_path(previous_);
        fs::remove_all(folder_);
    }

    hw::WindowHandle MakeWindow(bool visible) {
        hw::WindowDesc d;
        d.className = "sdl backend";
        d.title = "sdl backend";
        d.style = hw::WS_POPUP | (visible ? hw::WS_VISIBLE : 0);
        d.x = 100;
        d.y = 100;
        d.outerWidth = kWidth;
        d.outerHeight = kHeight;
        d.proc = &RecordingProc;
        return hw::CreateWindow(d);
    }

    // Frames the driver was given to show.
    int Uploads() const {
        int n = 0;
        for (const auto& e : fs::directory_iterator(folder_)) n += e.path().extension() == ".bmp";
        return n;
    }

    static void Pump() {
        hw::Message m;
        while (hw::PeekMessage(&m)) hw::DispatchMessage(m);
    }

    static SDL_Surface* Surface(hw::WindowHandle w) {
        SDL_Window* native = hw::NativeWindowOf(w);
        return native ? SDL_GetWindowSurface(native) : nullptr;
    }

    static u32 Pixel(SDL_Surface* s, int x, int y) {
        return static_cast<const u32*>(s->pixels)[size_t(y) * (s->pitch / 4) + x] & 0xFFFFFF;
    }

    fs::path folder_, previous_;
};

TEST_F(SdlBackendTest, PresentsThroughTheWindowSurfaceAlone) {
    hw::WindowHandle w = MakeWindow(true);
    ASSERT_NE(w, nullptr);
    std::vector<u32> frame = Frame(0xFF123456, 0xFF654321);
    hw::PresentFrame(w, frame.data(), kWidth, kHeight, kWidth * 4);

    SDL_Window* native = hw::NativeWindowOf(w);
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(SDL_GetRenderer(native), nullptr);
    SDL_Surface* s = Surface(w);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->w, kWidth);
    ASSERT_EQ(s->h, kHeight);
    bool same = true;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) same = same && Pixel(s, x, y) == (frame[size_t(y) * kWidth + x] & 0xFFFFFF);
    EXPECT_TRUE(same);
    EXPECT_EQ(Uploads(), 1);
}

// An unchanging page presents the same frame again and again; only a change
// may reach the screen.
TEST_F(SdlBackendTest, AFrameEqualToTheShownOneIsNotUploadedAgain) {
    hw::WindowHandle w = MakeWindow(true);
    ASSERT_NE(w, nullptr);
    std::vector<u32> a = Frame(0xFF102030, 0xFF405060), b = a;
    b[size_t(kHeight / 2) * kWidth + kWidth / 2] = 0xFFABCDEF;
    const struct {
        const char* step;
        const std::vector<u32>* frame;  // null: a solid frame
        u32 solid;
        int uploads;
    } steps[] = {
        {"first", &a, 0, 1},
        {"same again", &a, 0, 1},
        {"one pixel differs", &b, 0, 2},
        {"same again", &b, 0, 2},
        {"solid", nullptr, 0xFF00FF00, 3},
        {"same solid", nullptr, 0xFF00FF00, 3},
        {"another solid", nullptr, 0xFF0000FF, 4},
        {"back to the first", &a, 0, 5},
    };
    for (const auto& s : steps) {
        if (s.frame) {
            std::vector<u32> copy = *s.frame;  // equal pixels, another buffer
            hw::PresentFrame(w, copy.data(), kWidth, kHeight, kWidth * 4);
        } else {
            hw::PresentSolidFrame(w, s.solid, kWidth, kHeight);
        }
        hw::PresentLastFrame(w);
        EXPECT_EQ(Uploads(), s.uploads) << s.step;
    }
    SDL_Surface* surface = Surface(w);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(Pixel(surface, kWidth / 2, kHeight / 2), 0x405060u);
}

TEST_F(SdlBackendTest, AnExposedWindowIsMendedFromTheKeptFrameAndPainted) {
    hw::WindowHandle w = MakeWindow(true);
    ASSERT_NE(w, nullptr);
    std::vector<u32> frame = Frame(0xFF102030, 0xFF405060);
    hw::PresentFrame(w, frame.data(), kWidth, kHeight, kWidth * 4);
    Pump();
    ASSERT_EQ(Uploads(), 1);
    g_seen.clear();

    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(hw::NativeWindowOf(w));
    e.window.event = SDL_WINDOWEVENT_EXPOSED;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    Pump();
    EXPECT_EQ(Uploads(), 2);
    bool painted = false;
    for (const hw::Message& m : g_seen) painted = painted || m.message == hw::WM_PAINT;
    EXPECT_TRUE(painted);
}

// A resize replaces the window surface: the kept frame is scaled onto the new
// one at once, and mouse positions come back in client pixels.
TEST_F(SdlBackendTest, AResizedWindowGetsTheFrameScaledOntoItsNewSurface) {
    hw::WindowHandle w = MakeWindow(true);
    ASSERT_NE(w, nullptr);
    const u32 left = 0xFF2040A0, right = 0xFFA04020;
    std::vector<u32> frame = Frame(left, right);
    hw::PresentFrame(w, frame.data(), kWidth, kHeight, kWidth * 4);
    Pump();

    // As full screen shows a smaller emulated mode: the window twice the client size.
    SDL_Window* native = hw::NativeWindowOf(w);
    SDL_SetWindowSize(native, kWidth * 2, kHeight * 2);
    Pump();
    SDL_Surface* s = Surface(w);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->w, kWidth * 2);
    ASSERT_EQ(s->h, kHeight * 2);
    EXPECT_EQ(Uploads(), 2);
    EXPECT_EQ(Pixel(s, 0, 0), 0x000000u);
    EXPECT_EQ(Pixel(s, kWidth * 2 - 1, kHeight * 2 - 1), 0xFFFFFFu);
    EXPECT_EQ(Pixel(s, kWidth / 2, kHeight), left & 0xFFFFFF);
    EXPECT_EQ(Pixel(s, kWidth * 3 / 2, kHeight), right & 0xFFFFFF);

    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = SDL_GetWindowID(native);
    e.motion.x = kWidth * 2 - 1;
    e.motion.y = kHeight * 2 - 1;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    g_seen.clear();
    Pump();
    bool moved = false;
    for (const hw::Message& m : g_seen) {
        if (m.message != hw::WM_MOUSEMOVE) continue;
        moved = true;
        EXPECT_EQ(m.lparam & 0xFFFF, kWidth - 1);
        EXPECT_EQ((m.lparam >> 16) & 0xFFFF, kHeight - 1);
    }
    EXPECT_TRUE(moved);

    // The emulated window made smaller: the frame shrinks onto its surface.
    ASSERT_TRUE(hw::SetWindowSize(w, kWidth / 2, kHeight / 2));
    Pump();
    s = Surface(w);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->w, kWidth / 2);
    ASSERT_EQ(s->h, kHeight / 2);
    EXPECT_EQ(Pixel(s, kWidth / 8, kHeight / 4), left & 0xFFFFFF);
    EXPECT_EQ(Pixel(s, kWidth * 3 / 8, kHeight / 4), right & 0xFFFFFF);
}

// A window surface of the frame's size keeps the frame; the window holds no
// copy of its own until the surface is another size, and a resize hands the
// frame back before SDL lets go of the old surface.
TEST_F(SdlBackendTest, TheWindowSurfaceOfTheFramesSizeIsTheOnlyKeptCopy) {
    hw::WindowHandle w = MakeWindow(true);
    ASSERT_NE(w, nullptr);
    const u32 left = 0xFF2040A0, right = 0xFFA04020;
    std::vector<u32> frame = Frame(left, right);
    const u64 kept = hw::PresentFrame(w, frame.data(), kWidth, kHeight, kWidth * 4);
    EXPECT_EQ(hw::headless::WindowFrameBytes(), 0);
    EXPECT_EQ(Uploads(), 1);

    // A part lands in the surface and is shown.
    std::vector<u32> changed = frame;
    changed[size_t(3) * kWidth + 5] = 0xFF0A0B0C;
    hw::PresentFramePart(w, kept, changed.data(), kWidth, kHeight, kWidth * 4, 5, 3, 1, 1);
    EXPECT_EQ(Uploads(), 2);
    SDL_Surface* s = Surface(w);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Pixel(s, 5, 3), 0x0A0B0Cu);
    EXPECT_EQ(Pixel(s, 6, 3), left & 0xFFFFFF);

    SDL_SetWindowSize(hw::NativeWindowOf(w), kWidth * 2, kHeight * 2);
    Pump();
    EXPECT_EQ(hw::headless::WindowFrameBytes(), i64(kWidth) * kHeight * 4);
    s = Surface(w);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->w, kWidth * 2);
    ASSERT_EQ(s->h, kHeight * 2);
    std::vector<u32> scaled(size_t(kWidth) * kHeight * 4);
    hw::ScaleFrame(changed.data(), kWidth, kHeight, scaled.data(), kWidth * 2, kHeight * 2, kWidth * 2 * 4);
    int wrong = 0;
    for (int y = 0; y < kHeight * 2; ++y)
        for (int x = 0; x < kWidth * 2; ++x) wrong += Pixel(s, x, y) != (scaled[size_t(y) * kWidth * 2 + x] & 0xFFFFFF);
    EXPECT_EQ(wrong, 0);

    // Back at the frame's size, the surface keeps it again.
    SDL_SetWindowSize(hw::NativeWindowOf(w), kWidth, kHeight);
    Pump();
    hw::PresentFrame(w, frame.data(), kWidth, kHeight, kWidth * 4);
    EXPECT_EQ(hw::headless::WindowFrameBytes(), 0);
    s = Surface(w);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Pixel(s, 5, 3), left & 0xFFFFFF);
    EXPECT_EQ(Pixel(s, kWidth - 1, kHeight - 1), 0xFFFFFFu);
}

TEST_F(SdlBackendTest, HiddenOrMinimisedWindowsShowNothingUntilTheyAreBack) {
    hw::WindowHandle w = MakeWindow(false);
    ASSERT_NE(w, nullptr);
    std::vector<u32> a = Frame(0xFF102030, 0xFF405060), b = Frame(0xFF706050, 0xFF302010);
    hw::PresentFrame(w, a.data(), kWidth, kHeight, kWidth * 4);
    EXPECT_EQ(Uploads(), 0);
    hw::ShowWindow(w, hw::SW_SHOW);
    Pump();
    EXPECT_EQ(Uploads(), 1);

    hw::ShowWindow(w, hw::SW_MINIMIZE);
    hw::PresentFrame(w, b.data(), kWidth, kHeight, kWidth * 4);
    EXPECT_EQ(Uploads(), 1);
    hw::ShowWindow(w, hw::SW_RESTORE);
    hw::PresentLastFrame(w);
    EXPECT_EQ(Uploads(), 2);
    SDL_Surface* s = Surface(w);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Pixel(s, 1, 1), 0x706050u);
}

TEST_F(SdlBackendTest, TheFirstFrameOnScreenIsToldOnceThroughTheNamedDescriptor) {
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_NONBLOCK | O_CLOEXEC), 0);
    setenv("ORVANTO_FIRST_FRAME_FD", std::to_string(fds[1]).c_str(), 1);
    hw::WindowHandle w = MakeWindow(false);
    ASSERT_NE(w, nullptr);
    std::vector<u32> a = Frame(0xFF102030, 0xFF405060), b = Frame(0xFF706050, 0xFF302010);

    char text[64] = {};
    hw::PresentFrame(w, a.data(), kWidth, kHeight, kWidth * 4);
    EXPECT_LT(read(fds[0], text, sizeof text - 1), 0) << "told before anything was on screen";
    hw::ShowWindow(w, hw::SW_SHOW);
    Pump();
    hw::PresentFrame(w, b.data(), kWidth, kHeight, kWidth * 4);
    hw::PresentFrame(w, a.data(), kWidth, kHeight, kWidth * 4);
    ssize_t n = read(fds[0], text, sizeof text - 1);
    EXPECT_EQ(std::string(text, n > 0 ? size_t(n) : 0), "first frame\n");
    unsetenv("ORVANTO_FIRST_FRAME_FD");
    close(fds[0]);
    close(fds[1]);
}

// The SDL window is made at the first show, where and as large as the window
// is by then, as a game places its window between making and showing it: the
// show moves and resizes nothing (on a display each of those waits on the
// server, and SDL throws the window surface away after a resize).
int g_sized = 0, g_moved = 0;
int SDLCALL CountGeometryEvents(void*, SDL_Event* e) {
    if (e->type == SDL_WINDOWEVENT && e->window.event == SDL_WINDOWEVENT_SIZE_CHANGED) ++g_sized;
    if (e->type == SDL_WINDOWEVENT && e->window.event == SDL_WINDOWEVENT_MOVED) ++g_moved;
    return 1;
}

TEST_F(SdlBackendTest, TheSdlWindowIsMadeAtTheFirstShowWhereTheWindowIsThen) {
    hw::WindowHandle w = MakeWindow(false);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(hw::SetWindowPosition(w, 140, 120));
    ASSERT_TRUE(hw::SetWindowSize(w, kWidth * 2, kHeight * 2));
    Pump();
    EXPECT_EQ(hw::NativeWindowOf(w), nullptr) << "made before it was shown";

    g_sized = g_moved = 0;
    SDL_AddEventWatch(&CountGeometryEvents, nullptr);
    hw::ShowWindow(w, hw::SW_SHOW);
    Pump();
    SDL_Window* native = hw::NativeWindowOf(w);
    ASSERT_NE(native, nullptr);
    int x = 0, y = 0, width = 0, height = 0;
    SDL_GetWindowPosition(native, &x, &y);
    SDL_GetWindowSize(native, &width, &height);
    EXPECT_EQ(x, 140);
    EXPECT_EQ(y, 120);
    EXPECT_EQ(width, kWidth * 2);
    EXPECT_EQ(height, kHeight * 2);
    std::vector<u32> frame(size_t(kWidth) * 2 * kHeight * 2, 0xFF102030);
    hw::PresentFrame(w, frame.data(), kWidth * 2, kHeight * 2, kWidth * 2 * 4);
    Pump();
    SDL_DelEventWatch(&CountGeometryEvents, nullptr);
    EXPECT_EQ(g_sized, 0);
    EXPECT_EQ(g_moved, 0);
    EXPECT_EQ(Uploads(), 1);
}

// A window shown for the first time takes its paint before the events its
// showing brought are read (SDL answers those with round trips to the
// display); none of them is lost.
TEST_F(SdlBackendTest, AWindowsFirstPaintComesBeforeTheEventsOfItsShowing) {
    hw::WindowHandle w = MakeWindow(false);
    ASSERT_NE(w, nullptr);
    hw::ShowWindow(w, hw::SW_SHOW);
    hw::Message m{};
    ASSERT_TRUE(hw::PeekMessage(&m));  // makes and shows the SDL window
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    close.window.windowID = SDL_GetWindowID(hw::NativeWindowOf(w));
    SDL_PushEvent(&close);
    EXPECT_EQ(m.message, hw::WM_PAINT);
    hw::DispatchMessage(m);
    std::vector<u32> seen;
    while (hw::PeekMessage(&m)) {
        seen.push_back(m.message);
        hw::DispatchMessage(m);
    }
    EXPECT_NE(std::find(seen.begin(), seen.end(), u32(hw::WM_CLOSE)), seen.end());

    // Shown again later, it paints as the display asks.
    hw::ShowWindow(w, hw::SW_HIDE);
    Pump();
    hw::ShowWindow(w, hw::SW_SHOW);
    EXPECT_FALSE(hw::PeekMessage(&m) && m.message == hw::WM_PAINT);
}

// A window SDL cannot make ends the game with a failure, said once on stderr,
// as a start without a window does.
TEST_F(SdlBackendTest, AWindowThatCannotBeMadeEndsTheGameWithAFailure) {
    hw::WindowHandle w = MakeWindow(false);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(hw::SetWindowSize(w, 40000, kHeight));
    host::sys::headless::ClearDebugLog();
    hw::ShowWindow(w, hw::SW_SHOW);
    hw::Message m{};
    bool quit = false;
    while (hw::PeekMessage(&m)) {
        if (m.message == hw::WM_QUIT) {
            quit = true;
            break;
        }
        hw::DispatchMessage(m);
    }
    ASSERT_TRUE(quit);
    EXPECT_NE(m.wparam, 0u);
    EXPECT_EQ(hw::NativeWindowOf(w), nullptr);
    const std::string log = host::sys::headless::DebugLog();
    EXPECT_NE(log.find("the window could not be made"), std::string::npos) << log;
    hw::ShowWindow(w, hw::SW_HIDE);
    hw::ShowWindow(w, hw::SW_SHOW);
    Pump();
    EXPECT_EQ(std::string(host::sys::headless::DebugLog()).find("could not be made", log.find("could not be made") + 1),
              std::string::npos)
        << "told twice";
}

// The loop's pause between passes ends at once while a message waits to be
// taken: the first paint after the window shows, a posted message, a quit.
TEST_F(SdlBackendTest, TheLoopsPauseLastsOnlyWhileNoMessageWaits) {
    namespace hs = host::sys::headless;
    hw::WindowHandle w = MakeWindow(true);
    ASSERT_NE(w, nullptr);
    Pump();
    auto pausedMs = [] {
        const u64 before = hs::SleptMs();
        hw::WaitMessage(5);
        return hs::SleptMs() - before;
    };
    EXPECT_EQ(pausedMs(), 5u) << "nothing waits";

    ASSERT_TRUE(hw::PostMessage(w, hw::WM_USER, 0, 0));
    EXPECT_EQ(pausedMs(), 0u) << "a posted message";
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(hw::NativeWindowOf(w));
    e.window.event = SDL_WINDOWEVENT_EXPOSED;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    hw::Message m;
    ASSERT_TRUE(hw::PeekMessage(&m));
    EXPECT_EQ(m.message, hw::WM_USER);
    EXPECT_EQ(pausedMs(), 0u) << "a paint";
    ASSERT_TRUE(hw::PeekMessage(&m));
    EXPECT_EQ(m.message, hw::WM_PAINT);
    EXPECT_EQ(pausedMs(), 5u) << "painted";

    hw::PostQuitMessage(3);
    EXPECT_EQ(pausedMs(), 0u) << "a quit";
    ASSERT_TRUE(hw::PeekMessage(&m));
    EXPECT_EQ(m.message, hw::WM_QUIT);
}

}  // namespace
