/*
 * Drives GraphicsDevice on the headless window, GPU and system backends, where failures are
 * scripted before the call that is to meet them. The fixture owns one window and one device
 * object; the tests call Create, BeginFrame, EndFrame or ResetDevice and then read back device
 * state, message boxes or the debug log. The capture tests put a ready-made device straight into
 * the object instead of calling Create. Scripts and boxes live in the backend, not in the fixture,
 * so loops that need a clean start call host::UseHeadless() again.
 */
#include "engine/graphics/graphics_device.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/gpu/headless.h"
#include "host/sys/backend.h"
#include "host/sys/debug.h"
#include "host/sys/headless.h"
#include "host/window/display.h"
#include "host/window/headless.h"
#include "host/window/message_box.h"
#include "host/window/window.h"
#include "tests/support/gpu_setup.h"

using namespace host::gpu;

namespace {

// "エラー", "初期化エラー"
const char kError[] = "\x83\x47\x83\x89\x81\x5b";
const char kInitError[] = "\x8f\x89\x8a\xfa\x89\xbb\x83\x47\x83\x89\x81\x5b";
// "DirectXのデバイスの作成に失敗しました。"
const char kNoDevice[] =
    "DirectX\x82\xcc\x83\x66\x83\x6f\x83\x43\x83\x58\x82\xcc\x8d\xec\x90\xac\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82"
    "\xdc\x82\xb5\x82\xbd\x81\x42";
// "要求されたデバイスの種類が無効です。", "メソッドの呼び出しが無効です。", "十分なディスプレイ メモリ"
const char kBadDeviceTail[] = "\x97\x76\x8b\x81\x82\xb3\x82\xea\x82\xbd\x83\x66\x83\x6f\x83\x43\x83\x58";
// Only a piece of each message is kept: the capabilities test searches for it anywhere in the box
// text.
const char kBadCallTail[] = "\x83\x81\x83\x5c\x83\x62\x83\x68";
const char kNoMemoryTail[] = "\x83\x66\x83\x42\x83\x58\x83\x76\x83\x8c\x83\x43 \x83\x81\x83\x82\x83\x8a";
// "グラフィックボード", "ディスプレイモードの取得"
const char kSmallTexturesHead[] = "\x83\x4f\x83\x89\x83\x74\x83\x42\x83\x62\x83\x4e\x83\x7b\x81\x5b\x83\x68";
// The box text has to begin with these bytes; whatever follows them is not compared.
const char kNoDisplayModeHead[] = "\x83\x66\x83\x42\x83\x58\x83\x76\x83\x8c\x83\x43\x83\x82\x81\x5b\x83\x68";
// "リセット失敗 "
const char kResetFailed[] = "\x83\x8a\x83\x5a\x83\x62\x83\x67\x8e\xb8\x94\x73 ";

// gtest builds a new fixture for each test, so gd starts without a device and nothing carries over
// from one test to the next.
class GraphicsDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes before the window is created, so that the window already belongs to the headless
        // backend.
        host::UseHeadless();
        host::window::WindowDesc d;
        d.className = "GraphicsDeviceTest";
        d.title = "device";
        d.outerWidth = 800;
        d.outerHeight = 600;
        window = host::window::CreateWindow(d);
        // A fatal failure here skips the test body, but TearDown still runs; hence its check for a
        // null window.
        ASSERT_NE(nullptr, window);
    }
    void TearDown() override {
        // The device goes before the window it was created on. This is also reached when a test
        // made no device or has already released it.
        gd.Release();
        if (window) host::window::DestroyWindow(window);
    }

    // Box 0 is the first one shown. Returning std::string makes EXPECT_EQ compare contents with
    // the char arrays above, not addresses.
    static std::string BoxText(int i) { return host::window::headless::Box(i).text; }
    static std::string BoxCaption(int i) { return host::window::headless::Box(i).caption; }

    host::window::WindowHandle window = nullptr;
    GraphicsDevice gd;
};

// The cases OR one processing kind with MT or leave MT out. The whole flag word is compared, so a
// surplus flag fails a case too.
constexpr u32 MT = CREATE_MULTITHREADED, HW = CREATE_HARDWARE_VERTEXPROCESSING, MIXED = CREATE_MIXED_VERTEXPROCESSING,
              SW = CREATE_SOFTWARE_VERTEXPROCESSING;

// A rule blocks the attempts of its device type that carry the given bits: {Hal, HW} stops HW | MT
// but lets MIXED | MT through.
struct FailRule {
    DeviceType type;
    u32 bits;  // 0: every attempt of the type
};

// The rules to install, then what the finished device must report about itself.
struct LadderCase {
    const char* name;
    std::vector<FailRule> failures;
    DeviceType type;
    u32 behaviour;
    bool fallback;  // the last rung: no depth buffer, swap effect Discard
};

// Together the cases pin the order of attempts. With MT, Hal is tried with HW, MIXED and SW, then
// Ref with SW before HW. Only after those comes the rung without MT, again Hal before Ref.
TEST_F(GraphicsDeviceTest, CreationWalksTheLadderToTheFirstDeviceThatCanBeMade) {
    // Example: blocking MT for both types rules out every multithreaded attempt, so the first one
    // that can succeed is Hal with plain HW, on the fallback rung.
    const LadderCase cases[] = {
        {"first try", {}, DeviceType::Hal, HW | MT, false},
        {"hal hardware fails", {{DeviceType::Hal, HW}}, DeviceType::Hal, MIXED | MT, false},
        {"hal hardware and mixed fail",
         {{DeviceType::Hal, HW}, {DeviceType::Hal, MIXED}},
         DeviceType::Hal,
         SW | MT,
         false},
        {"no hal", {{DeviceType::Hal, 0}}, DeviceType::Ref, SW | MT, false},
        {"no hal, ref software fails", {{DeviceType::Hal, 0}, {DeviceType::Ref, SW}}, DeviceType::Ref, HW | MT, false},
        {"nothing multithreaded", {{DeviceType::Hal, MT}, {DeviceType::Ref, MT}}, DeviceType::Hal, HW, true},
        {"no hal, nothing multithreaded", {{DeviceType::Hal, 0}, {DeviceType::Ref, MT}}, DeviceType::Ref, SW, true},
    };
    for (const LadderCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the rules of the case before. Otherwise {Hal, 0} from the fifth case would still
        // block the Hal device expected in the sixth.
        host::UseHeadless();
        for (const FailRule& f : c.failures) headless::FailCreateDevice(f.type, f.bits, ERR_NOTAVAILABLE);
        ASSERT_EQ(1, gd.Create(window, nullptr, 800, 600, 0));
        CreationParams cp;
        ASSERT_EQ(RESULT_OK, gd.device->GetCreationParameters(&cp));
        EXPECT_EQ(c.type, cp.deviceType);
        EXPECT_EQ(c.behaviour, cp.behaviourFlags);
        EXPECT_EQ(c.fallback ? SwapEffect::Discard : SwapEffect::Copy, gd.presentParams.swapEffect);
        EXPECT_EQ(!c.fallback, gd.presentParams.enableAutoDepthStencil);
        EXPECT_NE(nullptr, gd.sprite);
        // Ending on a lower rung is not reported to the user.
        EXPECT_EQ(0, host::window::headless::BoxCount());
        // One gd serves all the cases, so its device has to go before the next Create.
        gd.Release();
    }
}

TEST_F(GraphicsDeviceTest, NoDeviceAtAllIsReportedAndFails) {
    // With 0 as bits the attempts without MT are blocked as well, so the fallback rung cannot save
    // the creation.
    headless::FailCreateDevice(DeviceType::Hal, 0, ERR_NOTAVAILABLE);
    headless::FailCreateDevice(DeviceType::Ref, 0, ERR_NOTAVAILABLE);
    host::window::headless::QueueAnswer(host::window::IDOK);
    EXPECT_EQ(0, gd.Create(window, nullptr, 800, 600, 0));
    EXPECT_EQ(0, gd.HasDevice());
    ASSERT_EQ(1, host::window::headless::BoxCount());
    EXPECT_EQ(kNoDevice, BoxText(0));
    EXPECT_EQ(kError, BoxCaption(0));
}

// All four errors make Create return 0; they differ only in the box. Three have a message of their
// own, and ERR_NOTAVAILABLE fails without one.
TEST_F(GraphicsDeviceTest, CapabilitiesThatCannotBeReadPickTheMessageByTheLastError) {
    struct Case {
        Result error;
        const char* tail;  // null: no message
    };
    const Case cases[] = {{ERR_OUTOFVIDEOMEMORY, kNoMemoryTail},
                          {ERR_INVALIDDEVICE, kBadDeviceTail},
                          {ERR_INVALIDCALL, kBadCallTail},
                          {ERR_NOTAVAILABLE, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        host::UseHeadless();
        // Failing all the types with the same error makes it the last error whichever type is
        // asked last.
        for (DeviceType t : {DeviceType::Hal, DeviceType::Ref, DeviceType::Sw}) headless::FailCaps(t, c.error);
        if (c.tail) host::window::headless::QueueAnswer(host::window::IDOK);
        EXPECT_EQ(0, gd.Create(window, nullptr, 800, 600, 0));
        if (!c.tail) {
            EXPECT_EQ(0, host::window::headless::BoxCount());
            continue;
        }
        // Fatal on purpose: without a box there is no entry 0 for the next lines to read.
        ASSERT_EQ(1, host::window::headless::BoxCount());
        EXPECT_NE(std::string::npos, BoxText(0).find(c.tail));
        EXPECT_EQ(kError, BoxCaption(0));
    }
}

// A largest texture of 1024 and an unreadable display mode bring one box each, in that order, and
// Create still goes on to make the device.
TEST_F(GraphicsDeviceTest, WarningsDoNotStopCreation) {
    headless::SetMaxTextureSize(1024);
    headless::FailDisplayMode(ERR_NOTAVAILABLE);
    // One answer for each of the two expected boxes.
    host::window::headless::QueueAnswer(host::window::IDOK);
    host::window::headless::QueueAnswer(host::window::IDOK);
    ASSERT_EQ(1, gd.Create(window, nullptr, 800, 600, 0));
    EXPECT_EQ(1, gd.HasDevice());
    ASSERT_EQ(2, host::window::headless::BoxCount());
    EXPECT_EQ(0u, BoxText(0).find(kSmallTexturesHead));
    EXPECT_EQ(kInitError, BoxCaption(0));
    EXPECT_EQ(0u, BoxText(1).find(kNoDisplayModeHead));
    EXPECT_EQ(kInitError, BoxCaption(1));
}

// Blocking MT puts Create on the fallback rung. Its parameters must survive the loss of the
// device, since the reset works from them.
TEST_F(GraphicsDeviceTest, FallbackDeviceKeepsItsParametersForTheReset) {
    headless::FailCreateDevice(DeviceType::Hal, MT, ERR_NOTAVAILABLE);
    headless::FailCreateDevice(DeviceType::Ref, MT, ERR_NOTAVAILABLE);
    ASSERT_EQ(1, gd.Create(window, nullptr, 800, 600, 0));
    SurfacePtr depth;
    // The fallback rung asks for no automatic depth buffer, so there is no surface to hand out.
    EXPECT_EQ(ERR_NOTFOUND, gd.device->GetDepthStencilSurface(&depth));

    // The next present loses the device. EndFrame(1) presents, so it is the call that returns 0.
    headless::LoseDeviceOnPresent(1);
    ASSERT_EQ(1, gd.BeginFrame(1));
    EXPECT_EQ(0, gd.EndFrame(1));
    // The device is already past the lost stage and can be reset at once.
    EXPECT_EQ(ERR_DEVICENOTRESET, gd.device->TestCooperativeLevel());
    EXPECT_EQ(SwapEffect::Discard, gd.presentParams.swapEffect);
    EXPECT_FALSE(gd.presentParams.enableAutoDepthStencil);
    EXPECT_EQ(1, gd.ResetDevice());
    // A good reset releases everything: the manager creates the device anew.
    EXPECT_EQ(0, gd.HasDevice());
    EXPECT_EQ(0u, gd.IsLost());
}

// Without a device BeginFrame and Clear return 0 while EndFrame and Present return 1. Once the
// device is lost, EndFrame and Present return 0 too, so a caller can tell the two states apart.
TEST_F(GraphicsDeviceTest, FrameCallsWithoutDeviceAndWhileLost) {
    EXPECT_EQ(0, gd.BeginFrame(1));
    EXPECT_EQ(1, gd.EndFrame(1));
    EXPECT_EQ(1, gd.Present());
    EXPECT_EQ(0, gd.Clear());

    ASSERT_EQ(1, gd.Create(window, nullptr, 800, 600, 0));
    EXPECT_EQ(1, gd.BeginFrame(1));
    EXPECT_EQ(1, gd.BeginFrame(1));  // a second begin only re-applies the cull mode
    EXPECT_EQ(1u, gd.inScene);
    headless::LoseDeviceOnPresent(1);
    EXPECT_EQ(0, gd.EndFrame(1));
    EXPECT_EQ(1u, gd.IsLost());

    // While lost nothing runs, and an open scene is not ended.
    EXPECT_EQ(0, gd.BeginFrame(0));
    // Set by hand, because BeginFrame refuses to open a scene on a lost device. The flag staying 1
    // shows that EndFrame left before closing the scene.
    gd.inScene = 1;
    EXPECT_EQ(0, gd.EndFrame(1));
    EXPECT_EQ(1u, gd.inScene);
    EXPECT_EQ(0, gd.Present());
}

// A failed reset leaves the device object in place, so one lost device can serve all the cases.
TEST_F(GraphicsDeviceTest, FailedResetsAreReportedToTheDebugOutput) {
    ASSERT_EQ(1, gd.Create(window, nullptr, 800, 600, 0));
    headless::LoseDeviceOnPresent(1);
    gd.BeginFrame(1);
    gd.EndFrame(1);
    struct Case {
        Result error;
        std::string line;
    };
    // Three errors are printed by name; the last one comes out as its code in eight hex digits.
    const Case cases[] = {{ERR_DEVICELOST, std::string(kResetFailed) + "(D3DERR_DEVICELOST)\n"},
                          {ERR_DEVICENOTRESET, std::string(kResetFailed) + "(D3DERR_DEVICENOTRESET)\n"},
                          {ERR_NOTAVAILABLE, std::string(kResetFailed) + "(D3DERR_NOTAVAILABLE)\n"},
                          {ERR_OUTOFVIDEOMEMORY, std::string(kResetFailed) + "(8876017C)\n"}};
    for (const Case& c : cases) {
        // The log gathers text across calls; emptied here, it holds just the line of this case.
        host::sys::headless::ClearDebugLog();
        // The count of 1 is used up by the ResetDevice below, so no scripted failure is left over
        // for the next case.
        headless::FailResets(1, c.error);
        EXPECT_EQ(0, gd.ResetDevice());
        EXPECT_EQ(c.line, host::sys::headless::DebugLog());
        EXPECT_EQ(1, gd.HasDevice());
    }
}

TEST_F(GraphicsDeviceTest, CameraFollowsScreenWidthAndHandedness) {
    ASSERT_EQ(1, gd.Create(window, nullptr, 1024, 768, 0));
    // The eye distance grows with the screen width: 1024 * 0.00090514123 = 0.9268646.
    EXPECT_FLOAT_EQ(0.9268646f, gd.camera[0][2]);
    Matrix view, projection, device;
    MatrixLookAtLH(&view, Vector3{0, 0, 1024 * 0.00090514123f}, Vector3{}, Vector3{0, 1, 0});
    // The angle is 45 degrees in radians, and the aspect ratio comes from the size given to
    // Create.
    MatrixPerspectiveFovLH(&projection, 45 * 0.017453292f, 1024.0f / 768.0f, 0.1f, 1000.0f);
    ASSERT_EQ(RESULT_OK, gd.device->GetTransform(TransformType::View, &device));
    // Compared byte for byte, so the expected matrix has to come from the same float expressions;
    // a differently rounded one would fail.
    EXPECT_EQ(0, std::memcmp(&view, &device, sizeof view));
    ASSERT_EQ(RESULT_OK, gd.device->GetTransform(TransformType::Projection, &device));
    EXPECT_EQ(0, std::memcmp(&projection, &device, sizeof projection));
    u32 cull = 0;
    gd.device->GetRenderState(RenderState::CullMode, &cull);
    EXPECT_EQ(u32(Cull::CCW), cull);

    struct Case {
        u32 handedness;
        Cull cull;
    };
    // Handedness 0 turns culling off, while 2 and 7 both cull CW. All three give a right-handed
    // view, unlike the value in force after Create.
    for (const Case& c : {Case{0, Cull::None}, Case{2, Cull::CW}, Case{7, Cull::CW}}) {
        gd.handedness = c.handedness;
        // Writing the field does not touch the device; these two calls carry it into the render
        // state and the view.
        gd.ApplyCullMode();
        gd.SetDefaultCamera();
        gd.device->GetRenderState(RenderState::CullMode, &cull);
        EXPECT_EQ(u32(c.cull), cull);
        MatrixLookAtRH(&view, Vector3{0, 0, 1024 * 0.00090514123f}, Vector3{}, Vector3{0, 1, 0});
        gd.device->GetTransform(TransformType::View, &device);
        EXPECT_EQ(0, std::memcmp(&view, &device, sizeof view));
    }
}

TEST_F(GraphicsDeviceTest, CaptureCopiesBackBufferPixelsAsBlueGreenRed) {
    struct Case {
        Format format;
        std::vector<u8> pixel;     // one back-buffer pixel as stored
        std::vector<u8> expected;  // blue, green, red
    };
    // The 16-bit channels move to the top of their byte and the low bits stay zero: five set bits
    // give 0xF8, six give 0xFC. Stored low byte first, {0x00, 0x7C} is 0x7C00, in X1R5G5B5 pure
    // red, hence F8 in third place. The 32-bit formats keep their first three bytes and drop the
    // fourth.
    const Case cases[] = {
        {Format::R5G6B5, {0xFF, 0xFF}, {0xF8, 0xFC, 0xF8}},
        {Format::R5G6B5, {0x1F, 0x00}, {0xF8, 0x00, 0x00}},
        {Format::X1R5G5B5, {0xFF, 0x7F}, {0xF8, 0xF8, 0xF8}},
        {Format::X1R5G5B5, {0x00, 0x7C}, {0x00, 0x00, 0xF8}},
        {Format::A8R8G8B8, {0x10, 0x20, 0x30, 0x40}, {0x10, 0x20, 0x30}},
        {Format::X8R8G8B8, {0x10, 0x20, 0x30, 0x40}, {0x10, 0x20, 0x30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.format));
        gd.device = testsupport::MakeGpuDevice(4, 2, c.format);
        ASSERT_TRUE(gd.device);
        SurfacePtr back;
        ASSERT_EQ(RESULT_OK, gd.device->GetBackBuffer(0, &back));
        LockedRect r;
        ASSERT_EQ(RESULT_OK, back->Lock(&r, nullptr, 0));
        // Clears both rows by the pitch, which may be larger than four pixels.
        std::memset(r.bits, 0, size_t(r.pitch) * 2);
        // Pixel (2, 1); every other pixel is black.
        std::memcpy(static_cast<u8*>(r.bits) + r.pitch + 2 * c.pixel.size(), c.pixel.data(), c.pixel.size());
        // The surface is unlocked and let go before the capture has to read it.
        back->Unlock();
        back.reset();

        // The filler shows up any byte the capture fails to write, since all but one expected
        // pixel is zero. Rows are packed, three bytes to a pixel.
        std::vector<u8> out(3 * 3 * 2, 0xAA);
        ASSERT_EQ(1, gd.CaptureBackBuffer(out.data(), 1, 0, 3, 2));
        // Output pixel (1, 1) is back-buffer pixel (2, 1).
        std::vector<u8> expected(out.size(), 0);
        // Capturing from x = 1 turns column 2 into column 1, so the pixel starts at byte (1 * 3 +
        // 1) * 3 = 12.
        for (size_t k = 0; k < 3; ++k) expected[(1 * 3 + 1) * 3 + k] = c.expected[k];
        EXPECT_EQ(expected, out);
    }
}

TEST_F(GraphicsDeviceTest, CaptureRefusesRectanglesOutsideTheBackBuffer) {
    gd.device = testsupport::MakeGpuDevice(8, 4);
    ASSERT_TRUE(gd.device);
    // Room for the five rows of the oversized request, so that a capture wrongly accepted there
    // would still stay inside the buffer.
    std::vector<u8> out(8 * 5 * 3);
    EXPECT_EQ(0, gd.CaptureBackBuffer(nullptr, 0, 0, 1, 1));
    EXPECT_EQ(0, gd.CaptureBackBuffer(out.data(), 0, 0, 8, 5));
    // Each size fits by itself, but 1 + 8 = 9 passes the right edge at 8. The last call below
    // takes the exact full area and must succeed.
    EXPECT_EQ(0, gd.CaptureBackBuffer(out.data(), 1, 0, 8, 4));
    EXPECT_EQ(0, gd.CaptureBackBuffer(out.data(), -1, 0, 2, 2));
    EXPECT_EQ(1, gd.CaptureBackBuffer(out.data(), 0, 0, 8, 4));
}

}  // namespace
