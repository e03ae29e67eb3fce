// The whole game on the headless host shows the demo's picture from its pac
// archive, leaves the window be while the page does not change, and shows the
// picture again after a lost device has been reset.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/platform/message_handlers.h"
#include "game/game_system.h"
#include "host/gpu/headless.h"
#include "host/sys/backend.h"
#include "host/sys/clock.h"
#include "host/window/message_box.h"
#include "host/window/window.h"
#include "tests/support/game_folder.h"
#include "tests/support/grp_encoder.h"
#include "tests/support/script_files.h"

namespace {

class DemoPictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::UseHeadless();
        FreeMessageHandlers();
        ResetInputVariables();
        gWindowActive = 1;
        folder = std::make_unique<testsupport::GameFolder>();
        folder->AddFile("script/_system.txt", testsupport::SystemText("Title", "Brand"));
        ASSERT_TRUE(testsupport::AddIdleStartScript(*folder));
    }
    void TearDown() override {
        if (game) game->Shutdown();
        FreeMessageHandlers();
    }

    void AddPicture() {
        picture = testsupport::MakeTestPicture(800, 600, 21, false);
        testsupport::GrpEncodeOptions opaque;
        opaque.alpha = false;
        const std::vector<u8> grp = testsupport::EncodeGrp(picture, GRP_HUFFMAN_LZ, opaque);
        ASSERT_TRUE(folder->AddPacEntry("grd.pac", "demo_bg", std::string(grp.begin(), grp.end())));
    }
    void Start() {
        game = std::make_unique<GameSystem>();
        ASSERT_EQ(1, game->Init(nullptr));
    }
    int NextFrame() {
        host::sys::headless::AdvanceTime(34);
        host::window::Message msg;
        while (host::window::PeekMessage(&msg)) {
            if (msg.message == host::window::WM_QUIT) continue;
            host::window::TranslateMessage(msg);
            host::window::DispatchMessage(msg);
        }
        return game->Frame();
    }
    // Whether the last presented frame shows the picture at these points.
    bool FrameShowsPicture() {
        int w = 0, h = 0;
        const u32* frame = host::window::headless::LastFrame(&w, &h);
        if (!frame || w != 800 || h != 600) return false;
        for (int y : {0, 123, 599})
            for (int x : {0, 417, 799})
                if (frame[size_t(y) * w + x] != (picture.pixels[size_t(y) * 800 + x] | 0xFF000000u)) return false;
        return true;
    }

    testsupport::GrpSource picture;
    std::unique_ptr<testsupport::GameFolder> folder;
    std::unique_ptr<GameSystem> game;
};

TEST_F(DemoPictureTest, PictureFromTheArchiveIsShownOnceWhileThePageStaysTheSame) {
    AddPicture();
    Start();
    ASSERT_EQ(1, NextFrame());
    EXPECT_TRUE(FrameShowsPicture());
    const int presents = host::window::headless::PresentCount();
    const int draws = host::gpu::headless::RasterisedDraws();
    ASSERT_EQ(1, NextFrame());
    ASSERT_EQ(1, NextFrame());
    EXPECT_EQ(presents, host::window::headless::PresentCount());
    EXPECT_EQ(draws, host::gpu::headless::RasterisedDraws());
    EXPECT_TRUE(FrameShowsPicture());
}

TEST_F(DemoPictureTest, PictureComesBackAfterALostDevice) {
    AddPicture();
    Start();
    ASSERT_EQ(1, NextFrame());
    ASSERT_TRUE(FrameShowsPicture());
    host::gpu::headless::LoseDeviceOnPresent(1);
    ASSERT_EQ(1, NextFrame());  // presents, loses, and is reset at once
    EXPECT_EQ(0u, game->graphicsManager.device.IsLost());
    const int presents = host::window::headless::PresentCount();
    ASSERT_EQ(1, NextFrame());
    EXPECT_GT(host::window::headless::PresentCount(), presents);
    EXPECT_TRUE(FrameShowsPicture());
}

TEST_F(DemoPictureTest, WithoutThePictureTheStageStaysBlack) {
    Start();
    ASSERT_EQ(1, NextFrame());
    int w = 0, h = 0;
    const u32* frame = host::window::headless::LastFrame(&w, &h);
    ASSERT_NE(nullptr, frame);
    EXPECT_EQ(0xFF000000u, frame[size_t(300) * w + 400]);
}

}  // namespace
