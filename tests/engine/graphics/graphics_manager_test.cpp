/*
 * Runs GraphicsManager on the headless backends, covering slot limits, texture copies, release and
 * recovery from a lost device. The fixture's helpers fill image slots with noise, mark movie slots
 * as playing by writing their fields, and lose the device in the present of one frame. Recovery
 * goes through CheckDevice: it waits while the device cannot be reset, then backs up the live
 * slots once, tries the reset and, when that succeeds, has a new device made and the slots
 * restored. Only then does it return 1, so the tests also look at HasBackup and the slept time to
 * tell its other outcomes apart.
 */
#include "engine/graphics/graphics_manager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/gpu/headless.h"
#include "host/sys/backend.h"
#include "host/sys/clock.h"
#include "host/sys/headless.h"
#include "host/window/window.h"
#include "tests/support/gpu_setup.h"
#include "tests/support/resource_refs.h"

using host::gpu::SurfacePtr;
namespace gpu = host::gpu;

namespace {

class GraphicsManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::UseHeadless();
        host::window::WindowDesc d;
        d.className = "GraphicsManagerTest";
        d.title = "manager";
        d.outerWidth = 800;
        d.outerHeight = 600;
        window = host::window::CreateWindow(d);
        ASSERT_NE(nullptr, window);
        gm = std::make_unique<GraphicsManager>();
    }
    void TearDown() override {
        // The manager holds the device, so it is destroyed before the window the device was made
        // on.
        gm.reset();
        if (window) host::window::DestroyWindow(window);
    }
    // The CheckDevice calls below repeat these arguments, since a recovery has to create the
    // device again.
    int Init() { return gm->Init(window, nullptr, 800, 600, 0); }
    // Reads the whole texture, not just the picture: a 300 by 200 picture lies in a 512 by 256
    // texture, so row y starts at y * 512.
    static std::vector<u32> Pixels(Texture& t) { return testsupport::ReadSurfacePixels(*t.texture->Level0()); }
    // A picture in image slot `slot`: every texel different.
    void MakePicture(int slot, u32 w, u32 h, u32 seed) {
        ASSERT_EQ(1, gm->CreateTexture(slot, w, h, TEXTURE_FORMAT_A8R8G8B8, TEXTURE_POOL_MANAGED));
        Texture& t = gm->imageTextures[slot];
        // The noise is made to the texture's size, so the area beyond the picture is filled as
        // well.
        testsupport::WriteSurfacePixels(*t.texture->Level0(),
                                        testsupport::NoisePicture(t.textureWidth, t.textureHeight, seed));
    }
    // A slot in the state a playing movie leaves, without a movie file.
    static void MarkPlaying(MovieSlot& m, const std::string& name, u32 loop, u32 releaseAtEnd) {
        // Strictly less, because the terminating zero has to fit too.
        ASSERT_LT(name.size(), sizeof m.fileName);
        std::memcpy(m.fileName, name.c_str(), name.size() + 1);
        m.open = m.playing = 1;
        m.loop = loop;
        m.releaseAtEnd = releaseAtEnd;
    }
    // One frame whose present loses the device.
    void LoseDevice() {
        gpu::headless::LoseDeviceOnPresent(1);
        // A failed ASSERT leaves only this helper; the test that called it would go on.
        ASSERT_EQ(1, gm->device.BeginFrame(1));
        ASSERT_EQ(0, gm->device.EndFrame(1));
    }

    host::window::WindowHandle window = nullptr;
    std::unique_ptr<GraphicsManager> gm;
};

// Tries -1 and the slot count itself, the first numbers outside each table, on every call that
// takes a slot.
TEST_F(GraphicsManagerTest, SlotNumbersOutsideTheTablesDoNothing) {
    ASSERT_EQ(1, Init());
    // Fills the last valid slot. The draw below succeeds on it with the same arguments the table
    // uses, so a 0 there can only come from the slot number.
    MakePicture(4095, 4, 4, 1);
    // The table's draws run inside an open frame, so a missing scene cannot be what refuses them.
    ASSERT_EQ(1, gm->device.BeginFrame(1));
    EXPECT_EQ(1, gm->DrawTexture(4095, 0, 0, 0, 4, 4, 0, 0, 4, 4, 1, 1, 1, 0, 0, 0, 0, 0));

    struct Op {
        const char* name;
        std::function<int(int)> call;
        int count;
    };
    // Each row pairs a call with the size of the table it indexes. CopyTexture has two rows, one
    // for each slot argument; the second copies from the filled slot 4095, so only the destination
    // is at fault.
    const Op ops[] = {
        {"DrawTexture", [&](int s) { return gm->DrawTexture(s, 0, 0, 0, 4, 4, 0, 0, 4, 4, 1, 1, 1, 0, 0, 0, 0, 0); },
         kImageTextureCount},
        {"DrawTextTexture",
         [&](int s) { return gm->DrawTextTexture(s, 0, 0, 0, 4, 4, 0, 0, 4, 4, 1, 1, 1, 0, 0, 0, 0, 0); },
         kTextTextureCount},
        {"DrawRenderTarget",
         [&](int s) { return gm->DrawRenderTarget(s, 0, 0, 0, 4, 4, 0, 0, 4, 4, 1, 1, 1, 0, 0, 0, 0, 0); },
         kRenderTargetCount},
        {"DrawMovie", [&](int s) { return gm->DrawMovie(s, 0, 0, 0, 4, 4, 0, 0, 4, 4, 1, 1, 1, 0, 0, 0, 0, 0); },
         kMovieSlotCount},
        {"CreateTexture", [&](int s) { return gm->CreateTexture(s, 4, 4, TEXTURE_FORMAT_A8R8G8B8, 1); },
         kImageTextureCount},
        {"LoadTexture", [&](int s) { return gm->LoadTexture(s, testsupport::LooseRef("x.png"), 1); },
         kImageTextureCount},
        {"CopyTexture from", [&](int s) { return gm->CopyTexture(s, 0); }, kImageTextureCount},
        {"CopyTexture to", [&](int s) { return gm->CopyTexture(4095, s); }, kImageTextureCount},
        {"CreateTextTexture", [&](int s) { return gm->CreateTextTexture(s, 4, 4, TEXTURE_FORMAT_A8R8G8B8, 1); },
         kTextTextureCount},
        {"CreateRenderTarget", [&](int s) { return gm->CreateRenderTarget(s, 4, 4, TEXTURE_FORMAT_A8R8G8B8); },
         kRenderTargetCount},
        {"BeginRenderTarget", [&](int s) { return gm->BeginRenderTarget(s, 1); }, kRenderTargetCount},
        {"EndRenderTarget", [&](int s) { return gm->EndRenderTarget(s); }, kRenderTargetCount},
        {"ClearRenderTarget", [&](int s) { return gm->ClearRenderTarget(s); }, kRenderTargetCount},
        {"OpenMovie", [&](int s) { return gm->OpenMovie(s, "movie\\op.mpg"); }, kMovieSlotCount},
        {"PlayMovie", [&](int s) { return gm->PlayMovie(s, 1, 0); }, kMovieSlotCount},
        {"StopMovie", [&](int s) { return gm->StopMovie(s); }, kMovieSlotCount},
    };
    for (const Op& op : ops) {
        EXPECT_EQ(0, op.call(-1)) << op.name;
        EXPECT_EQ(0, op.call(op.count)) << op.name;
    }
    EXPECT_EQ(nullptr, gm->GetTexture(4096));
    EXPECT_EQ(nullptr, gm->GetTextTexture(-1));
    EXPECT_EQ(nullptr, gm->GetRenderTarget(10));
    EXPECT_EQ(nullptr, gm->GetMovieSlot(10));
    gm->device.EndFrame(0);

    // Without a device nothing can be made.
    gm->Release(1);
    EXPECT_EQ(0, gm->CreateTexture(0, 4, 4, TEXTURE_FORMAT_A8R8G8B8, 1));
    EXPECT_EQ(0, gm->CreateRenderTarget(0, 4, 4, TEXTURE_FORMAT_A8R8G8B8));
    EXPECT_EQ(0, gm->CreateTextTexture(0, 4, 4, TEXTURE_FORMAT_A8R8G8B8, 1));
}

TEST_F(GraphicsManagerTest, InitMakesAndClearsTargetsZeroAndOne) {
    ASSERT_EQ(1, Init());
    for (int target : {0, 1}) {
        RenderTarget& rt = gm->renderTargets[target];
        ASSERT_NE(nullptr, rt.texture) << target;
        // The target is 800 wide, but its texture is widened to 1024.
        EXPECT_EQ(1024u, rt.textureWidth);
        u32* px = nullptr;
        ASSERT_EQ(1, rt.ReadPixels(gm->Device3D(), &px, 1));
        // The last of 800 * 600 pixels, opaque black.
        EXPECT_EQ(0xFF000000u, px[800 * 600 - 1]);
        // ReadPixels allocates the buffer and leaves it to the caller to free.
        std::free(px);
        EXPECT_EQ(0u, rt.saved);  // the clear is closed again
    }
    EXPECT_EQ(nullptr, gm->renderTargets[2].texture);
    // The quad renderer borrows these pointers from the device object, so they have to follow it
    // whenever the device is made or released.
    EXPECT_EQ(gm->device.device.get(), gm->quadRenderer.device);
    EXPECT_EQ(gm->device.sprite.get(), gm->quadRenderer.sprite);
}

TEST_F(GraphicsManagerTest, CopyTextureTakesTheWholeTextureArea) {
    ASSERT_EQ(1, Init());
    MakePicture(10, 300, 200, 7);
    const std::vector<u32> source = Pixels(gm->imageTextures[10]);
    ASSERT_EQ(1, gm->CopyTexture(10, 11));
    Texture& copy = gm->imageTextures[11];
    // The copy takes the texture size as its image size: the source picture is 300 by 200, the
    // copy reports 512 by 256.
    EXPECT_EQ(512u, copy.imageWidth);
    EXPECT_EQ(256u, copy.imageHeight);
    EXPECT_EQ(512u, copy.textureWidth);
    EXPECT_EQ(source, Pixels(copy));

    // A destination of the same texture size keeps its own image size.
    MakePicture(12, 400, 130, 8);
    ASSERT_EQ(1, gm->CopyTexture(10, 12));
    EXPECT_EQ(400u, gm->imageTextures[12].imageWidth);
    EXPECT_EQ(source, Pixels(gm->imageTextures[12]));
    // One of another size is made anew.
    MakePicture(13, 20, 20, 9);
    ASSERT_EQ(1, gm->CopyTexture(10, 13));
    EXPECT_EQ(512u, gm->imageTextures[13].textureWidth);

    // Copying a slot onto itself is refused.
    EXPECT_EQ(0, gm->CopyTexture(10, 10));
    EXPECT_EQ(0, gm->CopyTexture(14, 15));  // empty source
    EXPECT_EQ(nullptr, gm->imageTextures[15].texture);
    // The same copy worked above; with the next lock failing it has to return 0.
    gpu::headless::FailLocks(1);
    EXPECT_EQ(0, gm->CopyTexture(10, 11));
}

// Release(0) gives up the device and stops the movies but keeps textures in their slots, and Init
// can follow it. Release(1) empties the slots as well.
TEST_F(GraphicsManagerTest, ReleaseWithoutAllKeepsThePictures) {
    ASSERT_EQ(1, Init());
    MakePicture(3, 8, 8, 1);
    MarkPlaying(gm->movieSlots[2], "movie\\a.mpg", 1, 0);
    ASSERT_EQ(1, gm->Release(0));
    EXPECT_EQ(0, gm->device.HasDevice());
    EXPECT_NE(nullptr, gm->imageTextures[3].texture);
    EXPECT_NE(nullptr, gm->renderTargets[0].texture);
    EXPECT_EQ(0u, gm->movieSlots[2].IsPlaying());
    EXPECT_EQ(nullptr, gm->quadRenderer.sprite);
    ASSERT_EQ(1, Init());
    ASSERT_EQ(1, gm->Release(1));
    EXPECT_EQ(nullptr, gm->imageTextures[3].texture);
    EXPECT_EQ(nullptr, gm->renderTargets[0].texture);
}

// Loses the device, then calls CheckDevice four times: one call only waits, two meet failing
// resets and the last one succeeds. What was set up before the loss is then compared with what
// came back.
TEST_F(GraphicsManagerTest, LostDeviceWaitsThenResetRestoresWhatWasLiveBeforeTheFirstFailure) {
    ASSERT_EQ(1, Init());
    // Only targets 0 and 1 are made again by the recovery; this one is here to show that others
    // are not.
    ASSERT_EQ(1, gm->CreateRenderTarget(3, 800, 600, TEXTURE_FORMAT_A8R8G8B8));
    MakePicture(0, 300, 200, 11);
    MakePicture(4095, 10, 3, 12);
    ASSERT_EQ(1, gm->imageTextures[4095].BuildHitMask(16));
    const std::vector<u32> picture = Pixels(gm->imageTextures[0]);
    // The mask has one bit per pixel with rows rounded up to whole bytes: 10 pixels take 2 bytes,
    // times 3 rows makes 6.
    std::vector<u8> mask(gm->imageTextures[4095].hitMask, gm->imageTextures[4095].hitMask + 2 * 3);

    TextTexture& text = gm->textTextures[7];
    // "ＭＳ 明朝", a face beside the default one
    const char face[] = "\x82\x6c\x82\x72 \x96\xbe\x92\xa9";
    ASSERT_EQ(1, text.SetFont(window, face, 30, 3, 700));
    text.SetColour(255, 0, 0);
    text.SetAntialias(0);
    ASSERT_EQ(1, gm->CreateTextTexture(7, 64, 32, TEXTURE_FORMAT_A8R8G8B8, TEXTURE_POOL_MANAGED));
    ASSERT_EQ(1, text.Fill(1, 2, 3, 4));
    TextFontDescription before;
    text.GetFontDescription(&before);

    // A movie path longer than the old 32-byte record is kept whole.
    const std::string moviePath = "movie\\opening_sequence_full_version_01.mpg";
    MarkPlaying(gm->movieSlots[0], moviePath, 1, 1);
    MarkPlaying(gm->movieSlots[1], "movie\\b.mpg", 0, 0);
    // Only playing movies are backed up, so this slot should be closed after the recovery.
    gm->movieSlots[1].playing = 0;  // open, not playing

    // The first check still finds the device lost, so CheckDevice sleeps 1000 ms and returns 0
    // without taking a backup.
    gpu::headless::SetLostChecks(1);
    LoseDevice();
    EXPECT_EQ(0, gm->CheckDevice(window, nullptr, 800, 600, 0));
    EXPECT_EQ(1000u, host::sys::headless::SleptMs());
    EXPECT_EQ(0, gm->HasBackup());

    // The first failed attempt has already emptied the slots. The second must keep the backup it
    // finds, because a new one would record empty slots and lose the pictures.
    gpu::headless::FailResets(2, gpu::ERR_INVALIDCALL);
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_EQ(0, gm->CheckDevice(window, nullptr, 800, 600, 0)) << attempt;
        EXPECT_EQ(1, gm->HasBackup());
        EXPECT_EQ(nullptr, gm->imageTextures[0].texture);
        EXPECT_EQ(0, gm->device.EndFrame(1));  // still lost: the next frame asks again
    }
    // The playing movie is kept to be opened and started again.
    EXPECT_EQ(1u, gm->movieBackup[0].valid);
    EXPECT_EQ(moviePath, gm->movieBackup[0].name);
    EXPECT_EQ(1u, gm->movieBackup[0].loop);
    EXPECT_EQ(1u, gm->movieBackup[0].releaseAtEnd);
    EXPECT_EQ(0u, gm->movieBackup[1].valid);
    // No scripted failure is left, so this attempt resets, restores the slots and drops the
    // backup.
    EXPECT_EQ(1, gm->CheckDevice(window, nullptr, 800, 600, 0));
    EXPECT_EQ(0, gm->HasBackup());
    EXPECT_EQ(0u, gm->device.IsLost());

    Texture& restored = gm->imageTextures[0];
    EXPECT_EQ(300u, restored.imageWidth);
    EXPECT_EQ(512u, restored.textureWidth);
    const std::vector<u32> now = Pixels(restored);
    // Compares the 300 by 200 picture only, 300 * 4 bytes from each row of 512 pixels; the texture
    // area around it is left out.
    for (u32 y = 0; y < 200; ++y) ASSERT_EQ(0, std::memcmp(&picture[y * 512], &now[y * 512], 300 * 4)) << "row " << y;
    Texture& masked = gm->imageTextures[4095];
    ASSERT_NE(nullptr, masked.hitMask);
    // The threshold given to BuildHitMask has to come back along with the mask bits.
    EXPECT_EQ(16u, masked.hitThreshold);
    EXPECT_EQ(mask, std::vector<u8>(masked.hitMask, masked.hitMask + 6));

    TextFontDescription after;
    text.GetFontDescription(&after);
    EXPECT_STREQ(before.face, after.face);
    EXPECT_EQ(30, after.size);
    EXPECT_EQ(700, after.weight);
    EXPECT_EQ(0u, after.antialias);
    EXPECT_EQ(255, after.red);
    EXPECT_EQ(0, after.green);
    EXPECT_EQ(64u, text.imageWidth);
    // Fill takes red, green, blue, alpha, while the pixel holds alpha on top: 1, 2, 3, 4 reads
    // back as 0x04010203.
    EXPECT_EQ(0x04010203u, Pixels(text)[5]);

    EXPECT_EQ(0u, gm->movieSlots[1].open);

    EXPECT_NE(nullptr, gm->renderTargets[0].texture);
    EXPECT_NE(nullptr, gm->renderTargets[1].texture);
    EXPECT_EQ(nullptr, gm->renderTargets[3].texture);  // until the next display change
    ASSERT_EQ(1, gm->device.BeginFrame(1));
    // A restored picture has to be drawable on the new device, not merely present in its slot.
    EXPECT_EQ(1, gm->DrawTexture(0, 0, 0, 0, 512, 256, 0, 0, 300, 200, 1, 1, 1, 0, 0, 0, 0, 0));
    EXPECT_EQ(1, gm->device.EndFrame(1));
}

TEST_F(GraphicsManagerTest, BackupIsTakenOnceAndOnlyOfLiveSlots) {
    ASSERT_EQ(1, Init());
    MakePicture(5, 4, 4, 1);
    // A 16-bit picture cannot be copied out as 32-bit pixels; it is left out.
    ASSERT_EQ(1, gm->CreateTexture(6, 4, 4, u32(gpu::Format::R5G6B5), TEXTURE_POOL_MANAGED));
    ASSERT_EQ(1, gm->BackupForReset());
    // While one backup is held, a second is refused, which protects the first from being
    // overwritten.
    EXPECT_EQ(0, gm->BackupForReset());
    EXPECT_EQ(1u, gm->imageBackup[5].valid);
    EXPECT_EQ(0u, gm->imageBackup[6].valid);
    // Nothing was ever made in this slot, nor in the text and movie slots below, so none of them
    // has a valid entry.
    EXPECT_EQ(0u, gm->imageBackup[7].valid);
    EXPECT_EQ(0u, gm->textBackup[0].valid);
    EXPECT_EQ(0u, gm->movieBackup[0].valid);
    // Called directly, without a reset in between: the device still works, and the restore also
    // has to drop the backup.
    EXPECT_EQ(1, gm->RestoreAfterReset(window));
    EXPECT_EQ(0, gm->HasBackup());
}

TEST_F(GraphicsManagerTest, CheckDeviceLeavesAWorkingDeviceAlone) {
    ASSERT_EQ(1, Init());
    // 0 is also what a failed recovery returns, so the next two checks show that nothing was saved
    // and nobody waited.
    EXPECT_EQ(0, gm->CheckDevice(window, nullptr, 800, 600, 0));
    EXPECT_EQ(0, gm->HasBackup());
    EXPECT_EQ(0u, host::sys::headless::SleptMs());
    // A manager without Init has no device; CheckDevice must return 0 for it, and UpdateMovies 1.
    GraphicsManager none;
    EXPECT_EQ(0, none.CheckDevice(window, nullptr, 800, 600, 0));
    EXPECT_EQ(1, none.UpdateMovies(0));
}

}  // namespace
