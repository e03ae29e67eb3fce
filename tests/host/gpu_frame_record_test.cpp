// The device's frame record: a frame identical to the one on screen is
// neither rasterised nor presented; any change is, and every screen and every
// pixel read back is what a device that draws each frame shows.
#include "host/gpu/detail/frame_record.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "host/gpu/device.h"
#include "host/gpu/headless.h"
#include "host/gpu/matrix.h"
#include "host/gpu/sprite.h"
#include "host/sys/backend.h"
#include "host/window/headless.h"
#include "host/window/window.h"
#include "tests/support/gpu_setup.h"

using namespace host::gpu;

namespace {

constexpr u32 kW = 64, kH = 48;

struct Rig {
    host::window::WindowHandle window = nullptr;
    DevicePtr device;
    SpritePtr sprite;
    SurfacePtr back;
    TexturePtr picture[2];
    TexturePtr target;  // a render target texture
    SurfacePtr targetSurface;
    TexturePtr scene;  // what a frame captures of the back buffer
    SurfacePtr sceneSurface;
    std::vector<u32> readBack;  // what a step read from a surface
};

using Step = std::function<void(Rig&)>;

struct QuadVertex {
    float x, y, z;
    u32 diffuse;
    float u, v;
};

void MakeRig(Rig* r) {
    host::window::WindowDesc wd;
    wd.className = "frames";
    wd.title = "frames";
    wd.outerWidth = int(kW);
    wd.outerHeight = int(kH);
    wd.style = host::window::WS_POPUP;
    r->window = host::window::CreateWindow(wd);
    r->device = testsupport::MakeGpuDevice(kW, kH, Format::A8R8G8B8, false, r->window);
    ASSERT_TRUE(r->device);
    ASSERT_EQ(RESULT_OK, CreateSprite(r->device, &r->sprite));
    testsupport::SetEngineDrawStates(*r->device);
    r->device->GetBackBuffer(0, &r->back);
    r->picture[0] = testsupport::MakeGpuTexture(*r->device, 32, 32, testsupport::SoftPicture(32, 32, 4, 1));
    r->picture[1] = testsupport::MakeGpuTexture(*r->device, 16, 16, testsupport::NoisePicture(16, 16, 2));
    ASSERT_EQ(RESULT_OK,
              r->device->CreateTexture(32, 32, USAGE_RENDERTARGET, Format::A8R8G8B8, Pool::Default, &r->target));
    r->target->GetSurface(&r->targetSurface);
    ASSERT_EQ(RESULT_OK,
              r->device->CreateTexture(64, 64, USAGE_RENDERTARGET, Format::A8R8G8B8, Pool::Default, &r->scene));
    r->scene->GetSurface(&r->sceneSurface);
}

void Sprite(Rig& r, const TexturePtr& t, float x, float y, u32 colour) {
    const Vector3 at{x, y, 0};
    ASSERT_EQ(RESULT_OK, r.sprite->Draw(t, nullptr, nullptr, &at, colour));
}

// The page most tests repeat: a picture drawn into the render target, then
// the back buffer cleared and drawn with a picture and the render target.
void Page(Rig& r) {
    Device& d = *r.device;
    ASSERT_EQ(RESULT_OK, d.SetRenderTarget(0, r.targetSurface));
    ASSERT_EQ(RESULT_OK, d.Clear(0, nullptr, CLEAR_TARGET, 0x00000000u, 1.0f, 0));
    ASSERT_EQ(RESULT_OK, d.BeginScene());
    Sprite(r, r.picture[1], 3, 5, 0xFFFFFFFFu);
    ASSERT_EQ(RESULT_OK, d.EndScene());
    ASSERT_EQ(RESULT_OK, d.SetRenderTarget(0, r.back));
    ASSERT_EQ(RESULT_OK, d.Clear(0, nullptr, CLEAR_TARGET, 0xFF102030u, 1.0f, 0));
    ASSERT_EQ(RESULT_OK, d.BeginScene());
    Sprite(r, r.picture[0], 4, 4, 0xFFFFFFFFu);
    Sprite(r, r.target, 24, 10, 0xC0FFFFFFu);
    ASSERT_EQ(RESULT_OK, d.EndScene());
}

void Present(Rig& r) { ASSERT_EQ(RESULT_OK, r.device->Present()); }

const Step kPage = [](Rig& r) {
    Page(r);
    Present(r);
};

// Runs the steps on a fresh device; the screen after each one, and what each
// read back.
std::vector<std::vector<u32>> RunSteps(const std::vector<Step>& steps, bool skip,
                                       std::vector<std::vector<u32>>* readBacks = nullptr) {
    host::UseHeadless();
    headless::SkipUnchangedFrames(skip);
    Rig r;
    MakeRig(&r);
    std::vector<std::vector<u32>> screens;
    for (const Step& s : steps) {
        r.readBack.clear();
        s(r);
        int w = 0, h = 0;
        const u32* frame = host::window::headless::LastFrame(&w, &h);
        screens.push_back(frame ? std::vector<u32>(frame, frame + size_t(w) * h) : std::vector<u32>());
        if (readBacks) readBacks->push_back(r.readBack);
    }
    return screens;
}

class FrameRecordTest : public ::testing::Test {
protected:
    void TearDown() override { headless::SkipUnchangedFrames(true); }
};

TEST_F(FrameRecordTest, AnUnchangedFrameIsNeitherRasterisedNorPresented) {
    host::UseHeadless();
    Rig r;
    MakeRig(&r);
    kPage(r);
    const int presents = headless::PresentCount(), windowPresents = host::window::headless::PresentCount();
    const int draws = headless::RasterisedDraws();
    const std::vector<u32> shown = testsupport::ReadSurfacePixels(*r.back);
    for (int i = 0; i < 3; ++i) kPage(r);
    EXPECT_EQ(presents, headless::PresentCount());
    EXPECT_EQ(windowPresents, host::window::headless::PresentCount());
    EXPECT_EQ(draws, headless::RasterisedDraws());
    EXPECT_EQ(shown, testsupport::ReadSurfacePixels(*r.back));
    // With the comparison off the same frame costs its draws again.
    headless::SkipUnchangedFrames(false);
    kPage(r);
    EXPECT_EQ(draws + 3, headless::RasterisedDraws());
    EXPECT_EQ(presents + 1, headless::PresentCount());
}

// After the page twice, each change is drawn and presented, and the screens
// are those of a device that draws every frame.
TEST_F(FrameRecordTest, AnyChangeIsRasterisedAndPresented) {
    auto pageWith = [](std::function<void(Rig&)> before) -> Step {
        return [before](Rig& r) {
            before(r);
            Page(r);
            Present(r);
        };
    };
    struct Case {
        const char* what;
        Step change;
        bool showsDifferently = true;
    };
    const Case cases[] = {
        {"a texel through a lock", pageWith([](Rig& r) {
             LockedRect lr;
             ASSERT_EQ(RESULT_OK, r.picture[0]->Lock(&lr, nullptr, 0));
             static_cast<u32*>(lr.bits)[16 * 32 + 16] = 0xFF00FF00u;
             ASSERT_EQ(RESULT_OK, r.picture[0]->Unlock());
         })},
        {"a blend state", pageWith([](Rig& r) { r.device->SetRenderState(RenderState::DestBlend, Blend::One); })},
        // Unscaled sprites at whole pixels: the same pixels, drawn anew all the same.
        {"a sampler state",
         pageWith([](Rig& r) { r.device->SetSamplerState(0, SamplerState::MagFilter, TextureFilter::Point); }), false},
        {"a vertex",
         [](Rig& r) {
             Matrix m;
             MatrixTranslation(&m, 0.25f, 0, 0);
             r.sprite->SetTransform(m);
             Page(r);
             Present(r);
         }},
        {"the draw order",
         [](Rig& r) {
             Device& d = *r.device;
             ASSERT_EQ(RESULT_OK, d.SetRenderTarget(0, r.targetSurface));
             ASSERT_EQ(RESULT_OK, d.Clear(0, nullptr, CLEAR_TARGET, 0x00000000u, 1.0f, 0));
             ASSERT_EQ(RESULT_OK, d.BeginScene());
             Sprite(r, r.picture[1], 3, 5, 0xFFFFFFFFu);
             ASSERT_EQ(RESULT_OK, d.EndScene());
             ASSERT_EQ(RESULT_OK, d.SetRenderTarget(0, r.back));
             ASSERT_EQ(RESULT_OK, d.Clear(0, nullptr, CLEAR_TARGET, 0xFF102030u, 1.0f, 0));
             ASSERT_EQ(RESULT_OK, d.BeginScene());
             Sprite(r, r.target, 24, 10, 0xC0FFFFFFu);
             Sprite(r, r.picture[0], 4, 4, 0xFFFFFFFFu);
             ASSERT_EQ(RESULT_OK, d.EndScene());
             Present(r);
         }},
        {"what the render target holds",
         [](Rig& r) {
             Device& d = *r.device;
             ASSERT_EQ(RESULT_OK, d.SetRenderTarget(0, r.targetSurface));
             ASSERT_EQ(RESULT_OK, d.Clear(0, nullptr, CLEAR_TARGET, 0x00000000u, 1.0f, 0));
             ASSERT_EQ(RESULT_OK, d.BeginScene());
             Sprite(r, r.picture[1], 4, 5, 0xFFFFFFFFu);
             ASSERT_EQ(RESULT_OK, d.EndScene());
             ASSERT_EQ(RESULT_OK, d.SetRenderTarget(0, r.back));
             ASSERT_EQ(RESULT_OK, d.Clear(0, nullptr, CLEAR_TARGET, 0xFF102030u, 1.0f, 0));
             ASSERT_EQ(RESULT_OK, d.BeginScene());
             Sprite(r, r.picture[0], 4, 4, 0xFFFFFFFFu);
             Sprite(r, r.target, 24, 10, 0xC0FFFFFFu);
             ASSERT_EQ(RESULT_OK, d.EndScene());
             Present(r);
         }},
        {"a vertex quad's world matrix",
         [](Rig& r) {
             Page(r);
             Device& d = *r.device;
             const QuadVertex quad[4] = {{-0.5f, 0.5f, 0.5f, 0xFF80FF80u, 0, 0},
                                         {0.5f, 0.5f, 0.5f, 0xFF80FF80u, 1, 0},
                                         {-0.5f, -0.5f, 0.5f, 0xFF80FF80u, 0, 1},
                                         {0.5f, -0.5f, 0.5f, 0xFF80FF80u, 1, 1}};
             Matrix m;
             MatrixRotationZ(&m, 0.3f);
             d.SetTransform(TransformType::World, m);
             d.SetRenderState(RenderState::CullMode, Cull::None);
             d.SetFVF(FVF_XYZ | FVF_DIFFUSE | FVF_TEX1);
             d.SetTexture(0, r.picture[0]);
             ASSERT_EQ(RESULT_OK, d.BeginScene());
             ASSERT_EQ(RESULT_OK, d.DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad, sizeof quad[0]));
             ASSERT_EQ(RESULT_OK, d.EndScene());
             Present(r);
         }},
        {"the clear colour",
         [](Rig& r) {
             Page(r);
             const Rect corner{0, 0, 3, 3};
             ASSERT_EQ(RESULT_OK, r.device->Clear(1, &corner, CLEAR_TARGET, 0xFFFFFFFFu, 1.0f, 0));
             Present(r);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Step> steps = {kPage, kPage, c.change};
        Rig r;
        // Presents and draws the skipping device makes, step by step.
        host::UseHeadless();
        std::vector<int> presents, draws;
        {
            MakeRig(&r);
            for (const Step& s : steps) {
                s(r);
                presents.push_back(headless::PresentCount());
                draws.push_back(headless::RasterisedDraws());
            }
        }
        EXPECT_EQ(presents[0], presents[1]);
        EXPECT_EQ(draws[0], draws[1]);
        EXPECT_EQ(presents[1] + 1, presents[2]);
        EXPECT_LT(draws[1], draws[2]);
        const auto skipping = RunSteps(steps, true), drawing = RunSteps(steps, false);
        EXPECT_TRUE(skipping == drawing);
        if (c.showsDifferently) {
            EXPECT_NE(skipping[1], skipping[2]);
        }
    }
}

// Frames whose commands repeat but whose pixels do not: they draw over what
// the last frame left, or the surfaces they use were changed beside them.
TEST_F(FrameRecordTest, RepeatedCommandsOverChangedPixelsAreDrawn) {
    const Step fadeOver = [](Rig& r) {
        ASSERT_EQ(RESULT_OK, r.device->BeginScene());
        Sprite(r, r.picture[1], 8, 8, 0x40FFFFFFu);
        ASSERT_EQ(RESULT_OK, r.device->EndScene());
        Present(r);
    };
    const Step targetAccumulates = [](Rig& r) {
        Device& d = *r.device;
        ASSERT_EQ(RESULT_OK, d.SetRenderTarget(0, r.targetSurface));
        ASSERT_EQ(RESULT_OK, d.BeginScene());
        Sprite(r, r.picture[1], 2, 2, 0x40FFFFFFu);
        ASSERT_EQ(RESULT_OK, d.EndScene());
        ASSERT_EQ(RESULT_OK, d.SetRenderTarget(0, r.back));
        ASSERT_EQ(RESULT_OK, d.Clear(0, nullptr, CLEAR_TARGET, 0xFF000000u, 1.0f, 0));
        ASSERT_EQ(RESULT_OK, d.BeginScene());
        Sprite(r, r.target, 0, 0, 0xFFFFFFFFu);
        ASSERT_EQ(RESULT_OK, d.EndScene());
        Present(r);
    };
    const Step backBufferWritten = [](Rig& r) {
        LockedRect lr;
        ASSERT_EQ(RESULT_OK, r.back->Lock(&lr, nullptr, 0));
        static_cast<u32*>(lr.bits)[0] ^= 0x00FFFFFFu;
        ASSERT_EQ(RESULT_OK, r.back->Unlock());
        Present(r);
    };
    const Step targetCopiedOver = [](Rig& r) {
        Page(r);
        const Rect src{0, 0, 8, 8};
        ASSERT_EQ(RESULT_OK, r.device->StretchRect(r.back, &src, r.targetSurface, &src, TextureFilter::Point));
        Present(r);
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        bool changesEachTime = true;
    };
    const Case cases[] = {
        {"a fade over the last frame", {fadeOver, fadeOver, fadeOver}},
        {"a render target drawn over each frame", {targetAccumulates, targetAccumulates, targetAccumulates}},
        {"the back buffer written through a lock", {kPage, backBufferWritten, backBufferWritten}},
        // Its frames clear it first, so they show the same; the copy must
        // not have the frame taken for one that repeats.
        {"a render target copied into after its frame", {targetCopiedOver, targetCopiedOver, targetCopiedOver}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto skipping = RunSteps(c.steps, true), drawing = RunSteps(c.steps, false);
        EXPECT_TRUE(skipping == drawing);
        for (size_t i = 1; c.changesEachTime && i < skipping.size(); ++i) {
            EXPECT_NE(skipping[i - 1], skipping[i]) << i;
        }
    }
}

// A frame as the game draws it with effects on: the layers into the back
// buffer, captured into a render target, the back buffer cleared and the
// capture drawn back. First a corner of the other render target goes into the
// capture's spare rows and is drawn back as well, so that a copy reads a
// surface this frame does not draw. Without `wholeTarget` the capture target
// is neither cleared nor given the corner: its spare rows keep what they held,
// as in the game, whose scene targets are larger than the capture. `x` places
// the first layer.
void CapturePage(Rig& r, bool wholeTarget = true, float x = 4, const Rect* captured = nullptr) {
    Device& d = *r.device;
    const Rect corner{0, 0, 16, 16}, spare{0, 48, 16, 64};
    if (wholeTarget) {
        ASSERT_EQ(RESULT_OK, d.SetRenderTarget(0, r.sceneSurface));
        ASSERT_EQ(RESULT_OK, d.Clear(0, nullptr, CLEAR_TARGET, 0x00000000u, 1.0f, 0));
        ASSERT_EQ(RESULT_OK, d.StretchRect(r.targetSurface, &corner, r.sceneSurface, &spare, TextureFilter::None));
    }
    ASSERT_EQ(RESULT_OK, d.SetRenderTarget(0, r.back));
    ASSERT_EQ(RESULT_OK, d.Clear(0, nullptr, CLEAR_TARGET, 0xFF102030u, 1.0f, 0));
    ASSERT_EQ(RESULT_OK, d.BeginScene());
    Sprite(r, r.picture[0], x, 4, 0xFFFFFFFFu);
    Sprite(r, r.picture[1], 20, 20, 0xC0FFFFFFu);
    ASSERT_EQ(RESULT_OK, d.EndScene());
    const Rect whole{0, 0, i32(kW), i32(kH)};
    ASSERT_EQ(RESULT_OK,
              d.StretchRect(r.back, captured ? captured : &whole, r.sceneSurface, &whole, TextureFilter::None));
    ASSERT_EQ(RESULT_OK, d.Clear(0, nullptr, CLEAR_TARGET, 0xFF000000u, 1.0f, 0));
    ASSERT_EQ(RESULT_OK, d.BeginScene());
    Sprite(r, r.scene, 0, 0, 0xFFFFFFFFu);
    const Vector3 at{44, 28, 0};
    ASSERT_EQ(RESULT_OK, r.sprite->Draw(r.scene, &spare, nullptr, &at, 0xFFFFFFFFu));
    ASSERT_EQ(RESULT_OK, d.EndScene());
}

const Step kCapture = [](Rig& r) {
    CapturePage(r);
    Present(r);
};
const Step kCapturePart = [](Rig& r) {
    CapturePage(r, false);
    Present(r);
};

// Pixels of a system memory surface, uploaded into `to` at `at`.
void Upload(Rig& r, const SurfacePtr& to, const Point& at, u32 seed) {
    SurfacePtr upload;
    ASSERT_EQ(RESULT_OK, r.device->CreateOffscreenPlainSurface(16, 16, Format::A8R8G8B8, Pool::SystemMem, &upload));
    LockedRect lr;
    ASSERT_EQ(RESULT_OK, upload->Lock(&lr, nullptr, 0));
    const std::vector<u32> noise = testsupport::NoisePicture(16, 16, seed);
    std::copy(noise.begin(), noise.end(), static_cast<u32*>(lr.bits));
    ASSERT_EQ(RESULT_OK, upload->Unlock());
    ASSERT_EQ(RESULT_OK, r.device->UpdateSurface(upload, nullptr, to, &at));
}

TEST_F(FrameRecordTest, AFrameWithASceneCaptureRepeatedIsNeitherRasterisedNorPresented) {
    struct Case {
        const char* what;
        Step page;
    };
    const Case cases[] = {{"a capture target cleared whole", kCapture},
                          {"a capture into part of its target", kCapturePart}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host::UseHeadless();
        Rig r;
        MakeRig(&r);
        c.page(r);
        const int presents = headless::PresentCount(), draws = headless::RasterisedDraws();
        const std::vector<u32> shown = testsupport::ReadSurfacePixels(*r.back);
        for (int i = 0; i < 3; ++i) c.page(r);
        EXPECT_EQ(presents, headless::PresentCount());
        EXPECT_EQ(draws, headless::RasterisedDraws());
        EXPECT_EQ(shown, testsupport::ReadSurfacePixels(*r.back));
        const std::vector<Step> steps = {c.page, c.page, c.page, c.page};
        EXPECT_TRUE(RunSteps(steps, true) == RunSteps(steps, false));
    }
}

// After the capture page repeated, each change to what a copy reads is drawn
// and presented, with the screens of a device that draws every frame.
TEST_F(FrameRecordTest, AChangeToWhatACaptureReadsIsPresented) {
    struct Case {
        const char* what;
        Step page, change;
    };
    const Case cases[] = {
        {"a draw before the capture", kCapture,
         [](Rig& r) {
             CapturePage(r, true, 5);
             Present(r);
         }},
        {"the rectangle captured", kCapture,
         [](Rig& r) {
             const Rect shifted{0, 0, i32(kW) - 1, i32(kH)};
             CapturePage(r, true, 4, &shifted);
             Present(r);
         }},
        {"the copied surface written by an upload", kCapture,
         [](Rig& r) {
             Upload(r, r.targetSurface, Point{0, 0}, 3);
             kCapture(r);
         }},
        {"the capture target written outside the capture", kCapturePart,
         [](Rig& r) {
             Upload(r, r.sceneSurface, Point{0, 48}, 4);
             kCapturePart(r);
         }},
        {"the capture target drawn on after the capture", kCapturePart,
         [](Rig& r) {
             Device& d = *r.device;
             ASSERT_EQ(RESULT_OK, d.SetRenderTarget(0, r.sceneSurface));
             ASSERT_EQ(RESULT_OK, d.BeginScene());
             Sprite(r, r.picture[1], 2, 50, 0xFFFFFFFFu);
             ASSERT_EQ(RESULT_OK, d.EndScene());
             kCapturePart(r);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Step> steps = {c.page, c.page, c.change};
        host::UseHeadless();
        std::vector<int> presents, draws;
        {
            Rig r;
            MakeRig(&r);
            for (const Step& s : steps) {
                s(r);
                presents.push_back(headless::PresentCount());
                draws.push_back(headless::RasterisedDraws());
            }
        }
        EXPECT_EQ(presents[0], presents[1]);
        EXPECT_EQ(draws[0], draws[1]);
        EXPECT_EQ(presents[1] + 1, presents[2]);
        EXPECT_LT(draws[1], draws[2]);
        const auto skipping = RunSteps(steps, true), drawing = RunSteps(steps, false);
        EXPECT_TRUE(skipping == drawing);
        EXPECT_NE(skipping[1], skipping[2]);
    }
}

// Pixels reached in the middle of a repeated frame are those of the commands
// so far, not those of the last frame on screen.
TEST_F(FrameRecordTest, PixelsReachedInTheMiddleOfARepeatedFrameAreUpToDate) {
    auto readBack = [](Rig& r, const SurfacePtr& s) {
        if (s->Desc().pool == Pool::Default && !(s == r.back)) {
            SurfacePtr copy;
            ASSERT_EQ(RESULT_OK, r.device->CreateOffscreenPlainSurface(s->Desc().width, s->Desc().height,
                                                                       s->Desc().format, Pool::SystemMem, &copy));
            ASSERT_EQ(RESULT_OK, r.device->GetRenderTargetData(s, copy));
            r.readBack = testsupport::ReadSurfacePixels(*copy);
            return;
        }
        LockedRect lr;
        ASSERT_EQ(RESULT_OK, s->Lock(&lr, nullptr, LOCK_READONLY));
        const u32* p = static_cast<const u32*>(lr.bits);
        r.readBack.assign(p, p + size_t(s->Desc().width) * s->Desc().height);
        ASSERT_EQ(RESULT_OK, s->Unlock());
    };
    const Step backAfterClear = [&](Rig& r) {
        ASSERT_EQ(RESULT_OK, r.device->Clear(0, nullptr, CLEAR_TARGET, 0xFF102030u, 1.0f, 0));
        ASSERT_EQ(RESULT_OK, r.device->BeginScene());
        Sprite(r, r.picture[0], 4, 4, 0xFFFFFFFFu);
        ASSERT_EQ(RESULT_OK, r.device->EndScene());
        readBack(r, r.back);
        ASSERT_EQ(RESULT_OK, r.device->BeginScene());
        Sprite(r, r.picture[1], 10, 10, 0xFFFFFFFFu);
        ASSERT_EQ(RESULT_OK, r.device->EndScene());
        Present(r);
    };
    const Step targetMidFrame = [&](Rig& r) {
        Page(r);
        readBack(r, r.targetSurface);
        Present(r);
    };
    // The texture changes after a draw that is held back; that draw shows it
    // as it was.
    const Step textureChangedAfterItsDraw = [&](Rig& r) {
        Page(r);
        LockedRect lr;
        ASSERT_EQ(RESULT_OK, r.picture[0]->Lock(&lr, nullptr, 0));
        for (int i = 0; i < 32 * 32; ++i) static_cast<u32*>(lr.bits)[i] ^= 0x00FFFFFFu;
        ASSERT_EQ(RESULT_OK, r.picture[0]->Unlock());
        ASSERT_EQ(RESULT_OK, r.device->BeginScene());
        Sprite(r, r.picture[0], 30, 20, 0xFFFFFFFFu);
        ASSERT_EQ(RESULT_OK, r.device->EndScene());
        Present(r);
    };
    // Between capture frames: the copied surfaces read back, or written
    // through a lock between two draws of the capture.
    const Step captureRead = [&](Rig& r) {
        readBack(r, r.sceneSurface);
        readBack(r, r.back);
        kCapture(r);
    };
    const Step captureOverLockedLayers = [&](Rig& r) {
        Device& d = *r.device;
        ASSERT_EQ(RESULT_OK, d.BeginScene());
        Sprite(r, r.picture[1], 40, 2, 0xFFFFFFFFu);
        ASSERT_EQ(RESULT_OK, d.EndScene());
        LockedRect lr;
        ASSERT_EQ(RESULT_OK, r.back->Lock(&lr, nullptr, 0));
        static_cast<u32*>(lr.bits)[2] ^= 0x00FFFFFFu;
        ASSERT_EQ(RESULT_OK, r.back->Unlock());
        kCapture(r);
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"the back buffer locked", {backAfterClear, backAfterClear, backAfterClear}},
        {"a capture's surfaces read back", {kCapture, kCapture, captureRead, captureRead}},
        {"a capture's source locked", {kCapture, kCapture, captureOverLockedLayers, captureOverLockedLayers}},
        {"a render target read back", {targetMidFrame, targetMidFrame}},
        {"a texture locked after its draw", {kPage, textureChangedAfterItsDraw, textureChangedAfterItsDraw}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::vector<u32>> readSkipping, readDrawing;
        const auto skipping = RunSteps(c.steps, true, &readSkipping);
        const auto drawing = RunSteps(c.steps, false, &readDrawing);
        EXPECT_TRUE(skipping == drawing);
        EXPECT_TRUE(readSkipping == readDrawing);
    }
}

// A page with a stack of draws and a capture, as the game's story page: its
// knobs change one command at a time.
struct Knobs {
    float cellX = 44;                // a small draw after the capture, under a translucent one
    i32 cellFrame = 0;               // which part of its picture it shows
    u32 middleColour = 0xFFFFFFFFu;  // a draw in the middle of the stack, before the capture
    float middleX = 20;
    float targetX = 3;  // what the render target holds, drawn onto the page
};

void KnobPage(Rig& r, const Knobs& k) {
    Device& d = *r.device;
    ASSERT_EQ(RESULT_OK, d.SetRenderTarget(0, r.targetSurface));
    ASSERT_EQ(RESULT_OK, d.Clear(0, nullptr, CLEAR_TARGET, 0x00000000u, 1.0f, 0));
    ASSERT_EQ(RESULT_OK, d.BeginScene());
    Sprite(r, r.picture[1], k.targetX, 5, 0xFFFFFFFFu);
    ASSERT_EQ(RESULT_OK, d.EndScene());
    ASSERT_EQ(RESULT_OK, d.SetRenderTarget(0, r.back));
    ASSERT_EQ(RESULT_OK, d.Clear(0, nullptr, CLEAR_TARGET, 0xFF102030u, 1.0f, 0));
    ASSERT_EQ(RESULT_OK, d.BeginScene());
    Sprite(r, r.picture[0], 4, 4, 0xFFFFFFFFu);
    Sprite(r, r.picture[1], k.middleX, 20, k.middleColour);
    Sprite(r, r.picture[0], 16, 14, 0x80FFFFFFu);
    ASSERT_EQ(RESULT_OK, d.EndScene());
    const Rect whole{0, 0, i32(kW), i32(kH)};
    ASSERT_EQ(RESULT_OK, d.StretchRect(r.back, &whole, r.sceneSurface, &whole, TextureFilter::None));
    ASSERT_EQ(RESULT_OK, d.Clear(0, nullptr, CLEAR_TARGET, 0xFF000000u, 1.0f, 0));
    ASSERT_EQ(RESULT_OK, d.BeginScene());
    Sprite(r, r.scene, 0, 0, 0xFFFFFFFFu);
    Sprite(r, r.target, 30, 2, 0xC0FFFFFFu);
    const Rect cell{k.cellFrame * 4, 0, k.cellFrame * 4 + 4, 6};
    const Vector3 at{k.cellX, 30, 0};
    ASSERT_EQ(RESULT_OK, r.sprite->Draw(r.picture[1], &cell, nullptr, &at, 0xFFFFFFFFu));
    Sprite(r, r.picture[0], 40, 26, 0x60FFFFFFu);
    ASSERT_EQ(RESULT_OK, d.EndScene());
}

Step KnobStep(Knobs k) {
    return [k](Rig& r) {
        KnobPage(r, k);
        Present(r);
    };
}

// After the page twice, a frame that differs in a few commands draws only
// what those reach, and every screen is that of a device that draws every
// frame; so are the frames after it, back to the first page.
TEST_F(FrameRecordTest, AFrameThatDiffersInAFewCommandsIsDrawnInPart) {
    const Knobs page;
    auto with = [&](std::function<void(Knobs&)> change) {
        Knobs k = page;
        change(k);
        return KnobStep(k);
    };
    const Step pageStep = KnobStep(page);
    struct Case {
        const char* what;
        Step change;
        bool small = true;    // reaches a part of the page only
        bool repeats = true;  // the second time it is the same frame again
    };
    const Case cases[] = {
        {"a draw after the capture shows another part of its picture", with([](Knobs& k) { k.cellFrame = 2; })},
        {"a draw under a translucent one moves", with([](Knobs& k) { k.cellX = 45; })},
        {"a draw in the middle of the stack, before the capture", with([](Knobs& k) { k.middleColour = 0x80FF8040u; })},
        {"a draw before the capture moves", with([](Knobs& k) { k.middleX = 22; })},
        // Its damage reaches every draw but one.
        {"a render target drawn onto the page holds another picture", with([](Knobs& k) { k.targetX = 4; }), false},
        {"the page read back through a lock between frames",
         [&](Rig& r) {
             r.readBack = testsupport::ReadSurfacePixels(*r.back);
             Knobs k = page;
             k.cellFrame = 1;
             KnobStep(k)(r);
         }},
        {"a texture the page draws written through a lock",
         [&](Rig& r) {
             LockedRect lr;
             ASSERT_EQ(RESULT_OK, r.picture[1]->Lock(&lr, nullptr, 0));
             static_cast<u32*>(lr.bits)[3 * 16 + 2] ^= 0x00FFFFFFu;
             ASSERT_EQ(RESULT_OK, r.picture[1]->Unlock());
             pageStep(r);
         },
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Step> steps = {pageStep, pageStep, c.change, c.change, pageStep};
        host::UseHeadless();
        std::vector<int> draws;
        int before = 0;
        {
            Rig r;
            MakeRig(&r);
            before = headless::RasterisedDraws();
            for (const Step& s : steps) {
                s(r);
                draws.push_back(headless::RasterisedDraws());
            }
        }
        const int whole = draws[0] - before;
        EXPECT_EQ(draws[0], draws[1]);
        EXPECT_LT(draws[1], draws[2]);
        if (c.small) {
            EXPECT_LT(draws[2] - draws[1], whole);
        }
        if (c.repeats) {
            EXPECT_EQ(draws[2], draws[3]);
        }
        std::vector<std::vector<u32>> readSkipping, readDrawing;
        const auto skipping = RunSteps(steps, true, &readSkipping), drawing = RunSteps(steps, false, &readDrawing);
        EXPECT_TRUE(skipping == drawing);
        EXPECT_TRUE(readSkipping == readDrawing);
        EXPECT_NE(skipping[1], skipping[2]);
    }
}

}  // namespace
