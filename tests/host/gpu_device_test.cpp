/*
 * Checks the host GPU device against the headless backend, where failures, device loss and display
 * modes are switched on by free functions instead of real hardware. A test arms such a switch,
 * makes a driver or device, and then compares result codes, pixels read back and present counts.
 * The switches and counters live outside the device objects, so they must be armed before the call
 * they are meant to affect, and present counts are compared as differences. Tests about creation
 * go through CreateDriver and CreateDevice; the others take a ready device from testsupport.
 */
#include "host/gpu/device.h"

#include <gtest/gtest.h>

#include <vector>

#include "host/gpu/driver.h"
#include "host/gpu/headless.h"
#include "host/gpu/sprite.h"
#include "host/sys/backend.h"
#include "host/window/display.h"
#include "host/window/headless.h"
#include "host/window/window.h"
#include "tests/support/gpu_setup.h"

using namespace host::gpu;

namespace {

class GpuDeviceTest : public ::testing::Test {
protected:
    // Runs before each test. Tests end with switches still armed and there is no TearDown, so the
    // next test relies on this call for a fresh start: one ends with FailDisplayMode set, while
    // the following one expects the display mode query to succeed.
    void SetUp() override { host::UseHeadless(); }

    // Fills only what the callers vary and leaves the back buffer format at the default of
    // PresentParams. With depth on, a Reset using these parameters must also bring back an
    // automatic depth surface, which the lost device test asks for at its end.
    static PresentParams Windowed(u32 w, u32 h, bool depth) {
        PresentParams p;
        p.backBufferWidth = w;
        p.backBufferHeight = h;
        p.swapEffect = SwapEffect::Copy;
        p.enableAutoDepthStencil = depth;
        p.autoDepthStencilFormat = depth ? Format::D16 : Format::Unknown;
        p.flags = PRESENTFLAG_LOCKABLE_BACKBUFFER;
        return p;
    }

    // The size given is the outer one, so a test that needs the drawable size asks GetClientSize.
    // Callers assert that the handle is not null before using it.
    static host::window::WindowHandle Popup(const char* title, int width, int height) {
        host::window::WindowDesc wd;
        wd.className = "gpu";
        wd.title = title;
        wd.outerWidth = width;
        wd.outerHeight = height;
        wd.style = host::window::WS_POPUP;
        return host::window::CreateWindow(wd);
    }
};

// One attempt at creating a device: the type asked for and the complete behaviour flags, compared
// later with what the device reports.
struct Rung {
    DeviceType type;
    u32 behaviour;
};

// A caller's ladder: the first rung that creates a device wins.
int Climb(Driver& driver, const Rung* rungs, int count, DevicePtr* out, Result* last) {
    // Returns the index of the winning rung. Later rungs are not tried after a success, so *last
    // holds the result of the last attempt made, not a summary of all of them.
    for (int i = 0; i < count; ++i) {
        // Built anew for each rung because CreateDevice writes the size and format it settled on
        // back into the structure; reusing it would carry values from one attempt into the next.
        PresentParams p;
        p.backBufferWidth = 64;
        p.backBufferHeight = 48;
        p.enableAutoDepthStencil = true;
        p.autoDepthStencilFormat = Format::D16;
        *last = driver.CreateDevice(0, rungs[i].type, nullptr, rungs[i].behaviour, &p, out);
        if (*last == RESULT_OK) return i;
    }
    // With no winner, *last keeps the error of the bottom rung.
    return -1;
}

TEST_F(GpuDeviceTest, InjectedFailuresMoveTheLadderToTheExpectedRung) {
    const u32 mt = CREATE_MULTITHREADED;
    // The first four rungs are multithreaded and the last two are not, so blocking that flag alone
    // leads to rung 4. The bottom rung is a HAL one, which decides the error seen when everything
    // fails.
    const Rung ladder[] = {{DeviceType::Hal, CREATE_HARDWARE_VERTEXPROCESSING | mt},
                           {DeviceType::Hal, CREATE_MIXED_VERTEXPROCESSING | mt},
                           {DeviceType::Hal, CREATE_SOFTWARE_VERTEXPROCESSING | mt},
                           {DeviceType::Ref, CREATE_SOFTWARE_VERTEXPROCESSING | mt},
                           {DeviceType::Ref, CREATE_HARDWARE_VERTEXPROCESSING},
                           {DeviceType::Hal, CREATE_HARDWARE_VERTEXPROCESSING}};
    // lastError is compared only when rung is -1; for the other cases the device itself is
    // checked.
    struct Case {
        const char* what;
        void (*inject)();
        int rung;
        Result lastError;
    };
    // The lambdas capture nothing, so they convert to the plain function pointer in Case. The
    // flags passed to FailCreateDevice select the attempts that contain them: hardware processing
    // blocks rung 0 and leaves the mixed rung 1 free. Flags of 0 block the type whatever its
    // behaviour, so HAL loses rungs 0 to 2 and the first Ref rung, 3, wins. Failing capabilities
    // for HAL has the same effect on creation.
    const Case cases[] = {
        {"nothing fails", [] {}, 0, RESULT_OK},
        {"hardware vertex processing fails",
         [] { headless::FailCreateDevice(DeviceType::Hal, CREATE_HARDWARE_VERTEXPROCESSING, ERR_NOTAVAILABLE); }, 1,
         RESULT_OK},
        {"every HAL device fails", [] { headless::FailCreateDevice(DeviceType::Hal, 0, ERR_INVALIDDEVICE); }, 3,
         RESULT_OK},
        {"HAL without capabilities", [] { headless::FailCaps(DeviceType::Hal, ERR_NOTAVAILABLE); }, 3, RESULT_OK},
        {"everything multithreaded fails",
         [] {
             // Both types need the switch: with HAL alone blocked, rung 3 would still win as a
             // multithreaded Ref device. With both, rungs 0 to 3 fail and rung 4 is the first
             // without the flag.
             headless::FailCreateDevice(DeviceType::Hal, CREATE_MULTITHREADED, ERR_OUTOFVIDEOMEMORY);
             headless::FailCreateDevice(DeviceType::Ref, CREATE_MULTITHREADED, ERR_OUTOFVIDEOMEMORY);
         },
         4, RESULT_OK},
        {"every type fails",
         [] {
             // The two types fail with different codes to show which one is reported. The ladder
             // ends on a HAL rung, so the result is ERR_NOTAVAILABLE, although the Ref rungs
             // before it ran out of video memory.
             headless::FailCreateDevice(DeviceType::Hal, 0, ERR_NOTAVAILABLE);
             headless::FailCreateDevice(DeviceType::Ref, 0, ERR_OUTOFVIDEOMEMORY);
         },
         -1, ERR_NOTAVAILABLE},
    };
    for (const Case& c : cases) {
        // Starts each case afresh, so that a case does not depend on the failures armed by the one
        // before it.
        host::UseHeadless();
        c.inject();
        DriverPtr driver = CreateDriver();
        ASSERT_TRUE(driver);
        DevicePtr device;
        Result last = RESULT_OK;
        int rung = Climb(*driver, ladder, int(std::size(ladder)), &device, &last);
        EXPECT_EQ(c.rung, rung) << c.what;
        if (rung >= 0) {
            ASSERT_TRUE(device) << c.what;
            // The rung index alone would not reveal a device made with other settings than those
            // asked for, so the device's own record is compared too.
            CreationParams cp;
            ASSERT_EQ(RESULT_OK, device->GetCreationParameters(&cp));
            EXPECT_EQ(ladder[rung].type, cp.deviceType) << c.what;
            EXPECT_EQ(ladder[rung].behaviour, cp.behaviourFlags) << c.what;
        } else {
            EXPECT_FALSE(device) << c.what;
            EXPECT_EQ(c.lastError, last) << c.what;
        }
    }
}

TEST_F(GpuDeviceTest, CapsAndCreationFollowTheInjectedSwitches) {
    // The switch has to be turned off again here because the rest of the test needs a working
    // driver.
    headless::FailDriverCreation(true);
    EXPECT_FALSE(CreateDriver());
    headless::FailDriverCreation(false);
    DriverPtr driver = CreateDriver();
    ASSERT_TRUE(driver);

    Caps caps;
    ASSERT_EQ(RESULT_OK, driver->GetDeviceCaps(0, DeviceType::Hal, &caps));
    // The usual limit is at least 2048, so the 1024 seen further down can only come from the
    // switch.
    EXPECT_GE(caps.maxTextureWidth, 2048u);
    EXPECT_TRUE(caps.devCaps & DEVCAPS_TLVERTEXSYSTEMMEMORY);
    // The failure is tied to one device type: the Ref query below still succeeds on the same
    // driver.
    headless::FailCaps(DeviceType::Sw, ERR_INVALIDCALL);
    EXPECT_EQ(ERR_INVALIDCALL, driver->GetDeviceCaps(0, DeviceType::Sw, &caps));

    // A small card: the limit is reported and enforced.
    headless::SetMaxTextureSize(1024);
    // The driver was created before the limit changed, so this also shows that capabilities are
    // not frozen when the driver is made.
    ASSERT_EQ(RESULT_OK, driver->GetDeviceCaps(0, DeviceType::Ref, &caps));
    EXPECT_EQ(1024u, caps.maxTextureWidth);
    EXPECT_EQ(1024u, caps.maxTextureHeight);
    DevicePtr d = testsupport::MakeGpuDevice(32, 32);
    ASSERT_TRUE(d);
    TexturePtr t;
    EXPECT_EQ(RESULT_OK, d->CreateTexture(1024, 512, 0, Format::A8R8G8B8, Pool::Managed, &t));
    // Only the width is over the limit, 2048 against 1024. The pointer still held the texture made
    // just before; a failed creation must empty it, not leave the old object there.
    EXPECT_EQ(ERR_INVALIDCALL, d->CreateTexture(2048, 512, 0, Format::A8R8G8B8, Pool::Managed, &t));
    EXPECT_FALSE(t);

    // Exactly one vertex-processing kind.
    PresentParams p = Windowed(8, 8, false);
    DevicePtr none;
    // No processing kind at all is refused here, and two at once in the next call.
    EXPECT_EQ(ERR_INVALIDCALL, driver->CreateDevice(0, DeviceType::Hal, nullptr, CREATE_MULTITHREADED, &p, &none));
    EXPECT_EQ(ERR_INVALIDCALL,
              driver->CreateDevice(0, DeviceType::Hal, nullptr,
                                   CREATE_HARDWARE_VERTEXPROCESSING | CREATE_SOFTWARE_VERTEXPROCESSING, &p, &none));

    headless::FailDisplayMode(ERR_NOTAVAILABLE);
    DisplayMode mode;
    EXPECT_EQ(ERR_NOTAVAILABLE, driver->GetAdapterDisplayMode(0, &mode));
}

TEST_F(GpuDeviceTest, BackBufferTakesTheWindowSizeAndTheDesktopFormat) {
    // The third number is the colour depth: a 16-bit desktop is reported as R5G6B5 by the driver
    // and becomes the back buffer's format when none is asked for.
    host::window::DisplayMode desktop{1280, 1024, 16, 60};
    host::window::headless::SetDisplayModes(desktop, &desktop, 1);
    host::window::WindowHandle w = Popup("gpu", 200, 150);
    ASSERT_TRUE(w);
    int cw = 0, ch = 0;
    ASSERT_TRUE(host::window::GetClientSize(w, &cw, &ch));

    DriverPtr driver = CreateDriver();
    DisplayMode mode;
    ASSERT_EQ(RESULT_OK, driver->GetAdapterDisplayMode(0, &mode));
    EXPECT_EQ(Format::R5G6B5, mode.format);
    EXPECT_EQ(1280u, mode.width);

    PresentParams p;  // size 0 and format Unknown: the window's and the desktop's
    DevicePtr d;
    ASSERT_EQ(RESULT_OK, driver->CreateDevice(0, DeviceType::Hal, w, CREATE_SOFTWARE_VERTEXPROCESSING, &p, &d));
    // CreateDevice fills the zero size and unknown format in the caller's structure, so the caller
    // learns what it got.
    EXPECT_EQ(u32(cw), p.backBufferWidth);
    EXPECT_EQ(u32(ch), p.backBufferHeight);
    EXPECT_EQ(Format::R5G6B5, p.backBufferFormat);
    // The surface is asked as well, since the filled-in parameters do not prove what was really
    // allocated.
    SurfacePtr back;
    ASSERT_EQ(RESULT_OK, d->GetBackBuffer(0, &back));
    SurfaceDesc desc;
    back->GetDesc(&desc);
    EXPECT_EQ(Format::R5G6B5, desc.format);
    EXPECT_EQ(u32(cw), desc.width);
}

TEST_F(GpuDeviceTest, PresentShowsTheBackBufferOnTheWindow) {
    host::window::WindowHandle w = Popup("present", 100, 100);
    ASSERT_TRUE(w);
    for (Format f : {Format::X8R8G8B8, Format::R5G6B5}) {
        // Each format gets its own device on the same window; the previous one is released when
        // its loop pass ends.
        DevicePtr d = testsupport::MakeGpuDevice(16, 8, f, false, w);
        ASSERT_TRUE(d);
        Rect left{0, 0, 8, 8};
        ASSERT_EQ(RESULT_OK, d->Clear(0, nullptr, CLEAR_TARGET, 0xFF204060u, 1.0f, 0));
        // The second clear covers only the left half, so the frame is not one solid colour and its
        // pixels have to reach the window.
        ASSERT_EQ(RESULT_OK, d->Clear(1, &left, CLEAR_TARGET, 0xFFFFFFFFu, 1.0f, 0));
        int before = host::window::headless::PresentCount();
        ASSERT_EQ(RESULT_OK, d->Present());
        EXPECT_EQ(before + 1, host::window::headless::PresentCount());
        int fw = 0, fh = 0;
        const u32* frame = host::window::headless::LastFrame(&fw, &fh);
        ASSERT_TRUE(frame);
        ASSERT_EQ(16, fw);
        ASSERT_EQ(8, fh);
        EXPECT_EQ(0xFFFFFFFFu, frame[0]);
        // The 16-bit back buffer keeps 5 and 6 bits per channel.
        EXPECT_EQ(f == Format::R5G6B5 ? 0xFF214163u : 0xFF204060u, frame[8]);
    }
}

// Walks through a whole loss: present fails, the device stays lost for a while, becomes ready for
// a reset, and accepts it once the target texture, the sprite and the held back buffer are
// released. Note that reset() on a pointer drops a reference, while Reset() acts on the device.
TEST_F(GpuDeviceTest, LostDeviceResetsOnlyAfterEveryDefaultPoolObjectIsGone) {
    DevicePtr d = testsupport::MakeGpuDevice(32, 32, Format::A8R8G8B8, true);
    ASSERT_TRUE(d);
    TexturePtr target, managed;
    ASSERT_EQ(RESULT_OK, d->CreateTexture(32, 32, USAGE_RENDERTARGET, Format::A8R8G8B8, Pool::Default, &target));
    managed = testsupport::MakeGpuTexture(*d, 4, 4, std::vector<u32>(16, 0x11223344u));
    ASSERT_TRUE(managed);
    SpritePtr sprite;
    ASSERT_EQ(RESULT_OK, CreateSprite(d, &sprite));
    SurfacePtr heldBack;
    ASSERT_EQ(RESULT_OK, d->GetBackBuffer(0, &heldBack));

    // The second present from now is the one that loses the device, so the first still succeeds.
    headless::LoseDeviceOnPresent(2);
    // Two TestCooperativeLevel calls answer that the device is lost before it can be reset. The
    // early Reset between them does not use up a check, otherwise the second query would already
    // say ERR_DEVICENOTRESET.
    headless::SetLostChecks(2);
    EXPECT_EQ(RESULT_OK, d->Present());
    EXPECT_EQ(ERR_DEVICELOST, d->Present());
    EXPECT_EQ(ERR_DEVICELOST, d->Present());  // stays lost
    PresentParams p = Windowed(32, 32, true);
    EXPECT_EQ(ERR_DEVICELOST, d->TestCooperativeLevel());
    EXPECT_EQ(ERR_DEVICELOST, d->Reset(&p));  // too early: still lost
    EXPECT_EQ(ERR_DEVICELOST, d->TestCooperativeLevel());
    EXPECT_EQ(ERR_DEVICENOTRESET, d->TestCooperativeLevel());

    // Each default-pool holder blocks the reset until it lets go.
    EXPECT_EQ(ERR_INVALIDCALL, d->Reset(&p));
    heldBack.reset();
    EXPECT_EQ(ERR_INVALIDCALL, d->Reset(&p));
    sprite.reset();
    EXPECT_EQ(ERR_INVALIDCALL, d->Reset(&p));
    // A refused Reset changes nothing: the device still waits for one and can be tried again after
    // the last holder is gone.
    EXPECT_EQ(ERR_DEVICENOTRESET, d->TestCooperativeLevel());
    target.reset();
    ASSERT_EQ(RESULT_OK, d->Reset(&p));
    EXPECT_EQ(RESULT_OK, d->TestCooperativeLevel());
    EXPECT_EQ(RESULT_OK, d->Present());

    // The managed texture survived with its pixels, and the states are back to their defaults.
    LockedRect lr;
    ASSERT_EQ(RESULT_OK, managed->Lock(&lr, nullptr, 0));
    // Index 15 is the last texel of the 4 by 4 texture.
    EXPECT_EQ(0x11223344u, static_cast<const u32*>(lr.bits)[15]);
    managed->Unlock();
    u32 v = 0;
    d->GetRenderState(RenderState::Lighting, &v);
    EXPECT_EQ(1u, v);
    // The parameters asked for automatic depth, so the Reset has to supply a depth surface again.
    SurfacePtr depth;
    EXPECT_EQ(RESULT_OK, d->GetDepthStencilSurface(&depth));
}

TEST_F(GpuDeviceTest, InjectedResetFailuresComeBeforeTheGoodOne) {
    DevicePtr d = testsupport::MakeGpuDevice(16, 16);
    ASSERT_TRUE(d);
    // No lost checks are set here, so the device can be reset right after the failed present, and
    // the codes below come from the injected failures.
    headless::LoseDeviceOnPresent(1);
    EXPECT_EQ(ERR_DEVICELOST, d->Present());
    // Each Reset uses up one failure. The device stays in need of a reset after the first, and the
    // third attempt goes through.
    headless::FailResets(2, ERR_NOTAVAILABLE);
    PresentParams p = Windowed(24, 12, false);
    EXPECT_EQ(ERR_NOTAVAILABLE, d->Reset(&p));
    EXPECT_EQ(ERR_DEVICENOTRESET, d->TestCooperativeLevel());
    EXPECT_EQ(ERR_NOTAVAILABLE, d->Reset(&p));
    ASSERT_EQ(RESULT_OK, d->Reset(&p));
    // Taken only after the Reset, since a back buffer held across it would make it fail.
    SurfacePtr back;
    ASSERT_EQ(RESULT_OK, d->GetBackBuffer(0, &back));
    EXPECT_EQ(24u, back->Desc().width);
    EXPECT_EQ(12u, back->Desc().height);
}

// A cleared back buffer nothing was drawn on is shown by its colour alone;
// its pixels are still there for whoever reads them. The same colour again is
// the frame on screen and is not presented.
TEST_F(GpuDeviceTest, PresentOfAClearedBackBufferShowsItsColour) {
    host::window::WindowHandle w = Popup("solid", 40, 40);
    ASSERT_TRUE(w);
    DevicePtr d = testsupport::MakeGpuDevice(16, 8, Format::X8R8G8B8, false, w);
    ASSERT_TRUE(d);
    SurfacePtr back;
    ASSERT_EQ(RESULT_OK, d->GetBackBuffer(0, &back));
    struct Step {
        u32 colour;
        int presents;
    };
    // The middle step repeats the colour on screen, so it adds no present; a new colour adds one
    // again.
    const Step steps[] = {{0xFF204060u, 1}, {0xFF204060u, 0}, {0xFF00FF00u, 1}};
    for (const Step& step : steps) {
        const u32 colour = step.colour;
        ASSERT_EQ(RESULT_OK, d->Clear(0, nullptr, CLEAR_TARGET, colour, 1.0f, 0));
        const int before = host::window::headless::PresentCount();
        ASSERT_EQ(RESULT_OK, d->Present());
        EXPECT_EQ(before + step.presents, host::window::headless::PresentCount());
        int fw = 0, fh = 0;
        // After the skipped present this is still the earlier frame, which has the same colour, so
        // the check holds for all steps.
        const u32* frame = host::window::headless::LastFrame(&fw, &fh);
        ASSERT_TRUE(frame);
        ASSERT_EQ(16 * 8, fw * fh);
        EXPECT_EQ(std::vector<u32>(16 * 8, colour), std::vector<u32>(frame, frame + 16 * 8));
    }
    // Reading the surface must give the last clear in full, even though that frame was shown by
    // colour alone.
    EXPECT_EQ(std::vector<u32>(16 * 8, 0xFF00FF00u), testsupport::ReadSurfacePixels(*back));
    // A frame with pixels after the solid ones replaces them.
    const Rect left{0, 0, 8, 8};
    // Covers half of a buffer that was last cleared green. Pixel 8 must stay green, which shows
    // that the solid colour is under the partial clear.
    ASSERT_EQ(RESULT_OK, d->Clear(1, &left, CLEAR_TARGET, 0xFFFFFFFFu, 1.0f, 0));
    ASSERT_EQ(RESULT_OK, d->Present());
    const u32* frame = host::window::headless::LastFrame(nullptr, nullptr);
    ASSERT_TRUE(frame);
    EXPECT_EQ(0xFFFFFFFFu, frame[0]);
    EXPECT_EQ(0xFF00FF00u, frame[8]);
}

// Pixels written through a lock after a clear stay: that clear is not held back.
TEST_F(GpuDeviceTest, ClearOfALockedBackBufferComesBeforeWritesThroughTheLock) {
    DevicePtr d = testsupport::MakeGpuDevice(8, 8);
    ASSERT_TRUE(d);
    SurfacePtr back;
    ASSERT_EQ(RESULT_OK, d->GetBackBuffer(0, &back));
    LockedRect lr;
    ASSERT_EQ(RESULT_OK, back->Lock(&lr, nullptr, 0));
    // The clear is issued while the surface is locked and has to reach the memory at once. If it
    // waited until the unlock, it would wipe out the pixel written below, and px[0] would be blue
    // like px[1].
    ASSERT_EQ(RESULT_OK, d->Clear(0, nullptr, CLEAR_TARGET, 0xFF0000FFu, 1.0f, 0));
    reinterpret_cast<u32*>(lr.bits)[0] = 0xFFFF0000u;
    ASSERT_EQ(RESULT_OK, back->Unlock());
    const std::vector<u32> px = testsupport::ReadSurfacePixels(*back);
    EXPECT_EQ(0xFFFF0000u, px[0]);
    EXPECT_EQ(0xFF0000FFu, px[1]);
}

TEST_F(GpuDeviceTest, LostDeviceDrawsNothingAndRefusesPresents) {
    DevicePtr d = testsupport::MakeGpuDevice(8, 8);
    ASSERT_TRUE(d);
    ASSERT_EQ(RESULT_OK, d->Clear(0, nullptr, CLEAR_TARGET, 0xFF0000FFu, 1.0f, 0));
    headless::LoseDeviceOnPresent(1);
    EXPECT_EQ(ERR_DEVICELOST, d->Present());
    // Clear reports success on a lost device but leaves the pixels alone, so the blue from before
    // the loss is read back below instead of red.
    EXPECT_EQ(RESULT_OK, d->Clear(0, nullptr, CLEAR_TARGET, 0xFFFF0000u, 1.0f, 0));
    SurfacePtr back;
    ASSERT_EQ(RESULT_OK, d->GetBackBuffer(0, &back));
    EXPECT_EQ(0xFF0000FFu, testsupport::ReadSurfacePixels(*back)[0]);
    // Scenes also open and close without an error, so a frame loop meets the loss at Present.
    EXPECT_EQ(RESULT_OK, d->BeginScene());
    EXPECT_EQ(RESULT_OK, d->EndScene());
}

TEST_F(GpuDeviceTest, ObjectsStaySafeAfterTheirDeviceIsGone) {
    // Surfaces are compared with this starting count, whereas devices are expected to go down to
    // exactly zero.
    int surfaces = headless::LiveSurfaces();
    TexturePtr t;
    SurfacePtr s, back;
    SpritePtr sprite;
    {
        // The block ends the test's own reference to the device, leaving the sprite's.
        DevicePtr d = testsupport::MakeGpuDevice(16, 16);
        ASSERT_TRUE(d);
        ASSERT_EQ(RESULT_OK, d->CreateTexture(8, 8, USAGE_RENDERTARGET, Format::A8R8G8B8, Pool::Default, &t));
        ASSERT_EQ(RESULT_OK, d->CreateOffscreenPlainSurface(8, 8, Format::A8R8G8B8, Pool::SystemMem, &s));
        ASSERT_EQ(RESULT_OK, d->GetBackBuffer(0, &back));
        ASSERT_EQ(RESULT_OK, CreateSprite(d, &sprite));
    }
    // The sprite still holds its device; everything is released in any order.
    t.reset();
    back.reset();
    LockedRect lr;
    ASSERT_EQ(RESULT_OK, s->Lock(&lr, nullptr, 0));
    // Writes the last pixel of the 8 by 8 surface, so the whole of its memory has to be still
    // there.
    static_cast<u32*>(lr.bits)[63] = 1;
    s->Unlock();
    s.reset();
    // The textures and surfaces are gone by now, so the one live device is held by the sprite;
    // releasing it below ends the device too.
    EXPECT_EQ(1, headless::LiveDevices());
    sprite.reset();
    EXPECT_EQ(0, headless::LiveDevices());
    EXPECT_EQ(surfaces, headless::LiveSurfaces());
}

TEST_F(GpuDeviceTest, ResourcesOfAnotherDeviceAreRefused) {
    DevicePtr a = testsupport::MakeGpuDevice(8, 8), b = testsupport::MakeGpuDevice(8, 8);
    ASSERT_TRUE(a && b);
    TexturePtr t = testsupport::MakeGpuTexture(*a, 2, 2, std::vector<u32>(4, 0xFFFFFFFFu));
    TexturePtr rt, sys;
    ASSERT_EQ(RESULT_OK, a->CreateTexture(8, 8, USAGE_RENDERTARGET, Format::A8R8G8B8, Pool::Default, &rt));
    ASSERT_EQ(RESULT_OK, b->CreateTexture(8, 8, 0, Format::A8R8G8B8, Pool::SystemMem, &sys));
    // The same texture is accepted by its own device, so the refusal on the next line is due to
    // ownership alone.
    EXPECT_EQ(RESULT_OK, a->SetTexture(0, t));
    EXPECT_EQ(ERR_INVALIDCALL, b->SetTexture(0, t));
    EXPECT_EQ(ERR_INVALIDCALL, b->SetRenderTarget(0, rt->Level0()));
    // The source belongs to b and only the destination to a, so both ends of an update must be
    // checked.
    EXPECT_EQ(ERR_INVALIDCALL, b->UpdateTexture(sys, rt));
    // A system-memory texture is for uploads only.
    EXPECT_EQ(ERR_INVALIDCALL, b->SetTexture(0, sys));
}

TEST_F(GpuDeviceTest, RenderTargetsDepthAndViewports) {
    DevicePtr d = testsupport::MakeGpuDevice(64, 32);  // no automatic depth buffer
    ASSERT_TRUE(d);
    SurfacePtr depth;
    EXPECT_EQ(ERR_NOTFOUND, d->GetDepthStencilSurface(&depth));
    EXPECT_FALSE(depth);
    // Asking for a depth clear without a depth surface refuses the whole call, not just the depth
    // part.
    EXPECT_EQ(ERR_INVALIDCALL, d->Clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, 0, 1.0f, 0));

    TexturePtr rt;
    ASSERT_EQ(RESULT_OK, d->CreateTexture(16, 8, USAGE_RENDERTARGET, Format::A8R8G8B8, Pool::Default, &rt));
    EXPECT_EQ(ERR_INVALIDCALL, d->CreateTexture(16, 8, USAGE_RENDERTARGET, Format::A8R8G8B8, Pool::Managed, &rt));
    // The refused managed target before this leaves the pointer empty, so the texture has to be
    // created again.
    ASSERT_EQ(RESULT_OK, d->CreateTexture(16, 8, USAGE_RENDERTARGET, Format::A8R8G8B8, Pool::Default, &rt));
    ASSERT_EQ(RESULT_OK, d->CreateDepthStencilSurface(16, 8, Format::D16, &depth));
    ASSERT_EQ(RESULT_OK, d->SetRenderTarget(0, rt->Level0()));
    ASSERT_EQ(RESULT_OK, d->SetDepthStencilSurface(depth));
    Viewport vp;
    d->GetViewport(&vp);
    EXPECT_EQ(16u, vp.width);  // setting a target covers it with the viewport
    EXPECT_EQ(8u, vp.height);
    EXPECT_EQ(RESULT_OK, d->Clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0));
    // 8 + 16 = 24 goes beyond the target's width of 16.
    EXPECT_EQ(ERR_INVALIDCALL, d->SetViewport(Viewport{8, 0, 16, 8, 0.0f, 1.0f}));  // past the target
    EXPECT_EQ(ERR_INVALIDCALL, d->SetRenderTarget(0, depth));
    EXPECT_EQ(ERR_INVALIDCALL, d->SetDepthStencilSurface(rt->Level0()));

    // The clear stays inside the viewport.
    ASSERT_EQ(RESULT_OK, d->SetViewport(Viewport{4, 2, 8, 4, 0.0f, 1.0f}));
    ASSERT_EQ(RESULT_OK, d->Clear(0, nullptr, CLEAR_TARGET, 0xFFFFFFFFu, 1.0f, 0));
    std::vector<u32> px = testsupport::ReadSurfacePixels(*rt->Level0());
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            bool inside = x >= 4 && x < 12 && y >= 2 && y < 6;
            EXPECT_EQ(inside ? 0xFFFFFFFFu : 0xFF000000u, px[size_t(y) * 16 + x]) << x << "," << y;
        }

    SurfacePtr back;
    d->GetBackBuffer(0, &back);
    ASSERT_EQ(RESULT_OK, d->SetRenderTarget(0, back));
    ASSERT_EQ(RESULT_OK, d->SetDepthStencilSurface(nullptr));
    d->GetViewport(&vp);
    // Returning to the back buffer widens the viewport again, from 8 to 64.
    EXPECT_EQ(64u, vp.width);
}

TEST_F(GpuDeviceTest, StateValuesTheDeviceDoesNotDrawAreRefused) {
    DevicePtr d = testsupport::MakeGpuDevice(8, 8);
    ASSERT_TRUE(d);
    EXPECT_EQ(ERR_INVALIDCALL, d->SetRenderState(RenderState::SrcBlend, 3u));
    EXPECT_EQ(ERR_INVALIDCALL, d->SetRenderState(RenderState::CullMode, 4u));
    EXPECT_EQ(ERR_INVALIDCALL, d->SetSamplerState(0, SamplerState::AddressU, TextureAddress::Wrap));
    EXPECT_EQ(ERR_INVALIDCALL, d->SetSamplerState(1, SamplerState::MinFilter, TextureFilter::Linear));
    EXPECT_EQ(ERR_INVALIDCALL, d->SetTextureStageState(1, TextureStageState::ColorOp, TextureOp::Modulate));
    EXPECT_EQ(ERR_INVALIDCALL, d->SetTextureStageState(2, TextureStageState::ColorOp, TextureOp::Disable));
    EXPECT_EQ(ERR_INVALIDCALL, d->SetFVF(FVF_DIFFUSE));
    u32 v = 0;
    // A refused value must not be stored: the source blend is still One.
    d->GetRenderState(RenderState::SrcBlend, &v);
    EXPECT_EQ(u32(Blend::One), v);

    // Drawing needs a scene, and one scene at a time.
    float quad[3 * 3] = {};
    // A position is three floats, 12 bytes, and the array holds the three vertices of one
    // triangle. A stride of 12 therefore fits exactly, while 8 would make vertices overlap.
    ASSERT_EQ(RESULT_OK, d->SetFVF(FVF_XYZ));
    EXPECT_EQ(ERR_INVALIDCALL, d->DrawPrimitiveUP(PrimitiveType::TriangleList, 1, quad, 12));
    ASSERT_EQ(RESULT_OK, d->BeginScene());
    EXPECT_EQ(ERR_INVALIDCALL, d->BeginScene());
    EXPECT_EQ(ERR_INVALIDCALL, d->DrawPrimitiveUP(PrimitiveType::TriangleList, 1, quad, 8));  // stride too short
    EXPECT_EQ(RESULT_OK, d->DrawPrimitiveUP(PrimitiveType::TriangleList, 1, quad, 12));
    EXPECT_EQ(ERR_INVALIDCALL, d->Present());  // not inside a scene
    EXPECT_EQ(RESULT_OK, d->EndScene());
    EXPECT_EQ(ERR_INVALIDCALL, d->EndScene());

    // Fails one BeginScene only and must leave no scene open, or the next call would be refused as
    // a second scene.
    headless::FailBeginScene(1);
    EXPECT_EQ(ERR_INVALIDCALL, d->BeginScene());
    EXPECT_EQ(RESULT_OK, d->BeginScene());
}

}  // namespace
