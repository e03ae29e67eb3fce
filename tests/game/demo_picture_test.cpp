// The whole game on the headless host shows the demo's picture from its pac
// archive, leaves the window be while the page does not change, and shows the
// picture again after a lost device has been reset.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/game_system.h"
#include "host/gpu/headless.h"
#include "host/sys/backend.h"
#include "host/sys/clock.h"
#include "host/sys/headless.h"
#include "host/window/headless.h"
#include "host/window/message_box.h"
#include "host/window/window.h"
#include "tests/support/grp_encoder.h"
#include "tests/support/headless_game.h"

namespace {

class DemoPictureTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(h.AddIdleStartScript()); }

    void AddPicture() {
        picture = testsupport::MakeTestPicture(800, 600, 21, false);
        testsupport::GrpEncodeOptions opaque;
        opaque.alpha = false;
        const std::vector<u8> grp = testsupport::EncodeGrp(picture, GRP_HUFFMAN_LZ, opaque);
        ASSERT_TRUE(h.Folder().AddPacEntry("grd.pac", "demo_bg", std::string(grp.begin(), grp.end())));
    }
    void Start() { ASSERT_EQ(1, h.Start()); }
    int NextFrame() { return h.NextFrame(); }
    // Whether the last presented frame shows the picture at these points.
    bool FrameShowsPicture() {
        int w = 0, hgt = 0;
        if (!h.LastFrame(&w, &hgt) || w != 800 || hgt != 600) return false;
        for (int y : {0, 123, 599})
            for (int x : {0, 417, 799})
                if (h.FramePixel(x, y) != (picture.pixels[size_t(y) * 800 + x] | 0xFF000000u)) return false;
        return true;
    }

    testsupport::GrpSource picture;
    testsupport::HeadlessGame h;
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
    EXPECT_EQ(0u, h.Game().graphicsManager.device.IsLost());
    const int presents = host::window::headless::PresentCount();
    ASSERT_EQ(1, NextFrame());
    EXPECT_GT(host::window::headless::PresentCount(), presents);
    EXPECT_TRUE(FrameShowsPicture());
}

TEST_F(DemoPictureTest, WithoutThePictureTheStageStaysBlack) {
    Start();
    ASSERT_EQ(1, NextFrame());
    ASSERT_NE(nullptr, h.LastFrame(nullptr, nullptr));
    EXPECT_EQ(0xFF000000u, h.FramePixel(400, 300));
}

}  // namespace
