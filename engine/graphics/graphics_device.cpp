/*
 * Opens the display device by walking lists of fallback settings and keeps the state that drawing
 * starts from. Create asks the driver for its abilities, gets a device through TryLadder, then
 * sets the size, camera, draw states and sprite in that order. A frame runs BeginFrame, drawing,
 * EndFrame, with inScene recording whether a scene is open. A failed Present sets lost, which
 * stops further frames until the device is made anew. ResetDevice ends in Release when it
 * succeeds, so Create has to follow it.
 */
#include "engine/graphics/graphics_device.h"

#include "host/gpu/pixel_format.h"
#include "host/sys/byte_codec.h"
#include "host/window/constants.h"
#include "host/window/message_box.h"

using namespace host::gpu;

namespace {

// "エラー"
constexpr const char* kCaptionError = "\x83\x47\x83\x89\x81\x5b";
// "初期化エラー"
constexpr const char* kCaptionInitError = "\x8f\x89\x8a\xfa\x89\xbb\x83\x47\x83\x89\x81\x5b";
// "DirectXのオブジェクトの作成に失敗しました。"
constexpr const char* kNoObject =
    "DirectX\x82\xcc\x83\x49\x83\x75\x83\x57\x83\x46\x83\x4e\x83\x67\x82\xcc\x8d\xec\x90\xac\x82\xc9\x8e\xb8\x94"
    "\x73\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81\x42";
// "DirectXのオブジェクトの取得に失敗しました。\n" followed by the reason.
#define CAPS_FAILED                                                                                               \
    "DirectX\x82\xcc\x83\x49\x83\x75\x83\x57\x83\x46\x83\x4e\x83\x67\x82\xcc\x8e\xe6\x93\xbe\x82\xc9\x8e\xb8\x94" \
    "\x73\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81\x42\n"
// "Direct3D が処理を行うのに十分なディスプレイ メモリがありません。"
constexpr const char* kCapsNoMemory = CAPS_FAILED
    "Direct3D \x82\xaa\x8f\x88\x97\x9d\x82\xf0\x8d\x73\x82\xa4\x82\xcc\x82\xc9\x8f\x5c\x95\xaa\x82\xc8\x83\x66\x83"
    "\x42\x83\x58\x83\x76\x83\x8c\x83\x43 \x83\x81\x83\x82\x83\x8a\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1"
    "\x81\x42";
// "要求されたデバイスの種類が無効です。"
constexpr const char* kCapsBadDevice = CAPS_FAILED
    "\x97\x76\x8b\x81\x82\xb3\x82\xea\x82\xbd\x83\x66\x83\x6f\x83\x43\x83\x58\x82\xcc\x8e\xed\x97\xde\x82\xaa\x96"
    "\xb3\x8c\xf8\x82\xc5\x82\xb7\x81\x42";
// "メソッドの呼び出しが無効です。"
constexpr const char* kCapsBadCall = CAPS_FAILED
    "\x83\x81\x83\x5c\x83\x62\x83\x68\x82\xcc\x8c\xc4\x82\xd1\x8f\x6f\x82\xb5\x82\xaa\x96\xb3\x8c\xf8\x82\xc5\x82"
    "\xb7\x81\x42";
#undef CAPS_FAILED
// "グラフィックボードの動作スペックを満たしておりません。\n画像表示に不具合が発生することがあります。"
constexpr const char* kSmallTextures =
    "\x83\x4f\x83\x89\x83\x74\x83\x42\x83\x62\x83\x4e\x83\x7b\x81\x5b\x83\x68\x82\xcc\x93\xae\x8d\xec\x83\x58\x83"
    "\x79\x83\x62\x83\x4e\x82\xf0\x96\x9e\x82\xbd\x82\xb5\x82\xc4\x82\xa8\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81\x42\n"
    "\x89\xe6\x91\x9c\x95\x5c\x8e\xa6\x82\xc9\x95\x73\x8b\xef\x8d\x87\x82\xaa\x94\xad\x90\xb6\x82\xb7\x82\xe9\x82"
    "\xb1\x82\xc6\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb7\x81\x42";
// "ディスプレイモードの取得に失敗しました。"
constexpr const char* kNoDisplayMode =
    "\x83\x66\x83\x42\x83\x58\x83\x76\x83\x8c\x83\x43\x83\x82\x81\x5b\x83\x68\x82\xcc\x8e\xe6\x93\xbe\x82\xc9\x8e"
    "\xb8\x94\x73\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81\x42";
// "DirectXのデバイスの作成に失敗しました。"
constexpr const char* kNoDevice =
    "DirectX\x82\xcc\x83\x66\x83\x6f\x83\x43\x83\x58\x82\xcc\x8d\xec\x90\xac\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82"
    "\xdc\x82\xb5\x82\xbd\x81\x42";
// "リセット失敗 " before the reason.
#define RESET_FAILED "\x83\x8a\x83\x5a\x83\x62\x83\x67\x8e\xb8\x94\x73 "

// Pi / 180. The default field of view of 45 degrees becomes about 0.785 radians, the unit the
// perspective functions take.
constexpr float kDegreesToRadians = 0.017453292f;

void ShowError(const char* text, const char* caption) {
    host::window::MessageBox(nullptr, text, caption, host::window::MB_OK);
}

// Device type and vertex processing of each step of the ladders.
constexpr u32 kHal = u32(DeviceType::Hal), kRef = u32(DeviceType::Ref);
constexpr u32 kHw = CREATE_HARDWARE_VERTEXPROCESSING, kMixed = CREATE_MIXED_VERTEXPROCESSING,
              kSw = CREATE_SOFTWARE_VERTEXPROCESSING;
// Serves as array bound and as the number of steps walked. Taking a row out without lowering it
// leaves a zero-filled row that TryLadder would still try.
constexpr int kLadderSteps = 7;

}  // namespace

GraphicsDevice::GraphicsDevice() = default;

GraphicsDevice::~GraphicsDevice() { Release(); }

// Puts the fields back to their starting values, so Create can begin with it whatever came before.
// The size becomes 0 as well: a caller that wants to create the device again must keep width and
// height itself.
void GraphicsDevice::Release() {
    // Reverse order of creation: the sprite was made from the device, and the device by the driver
    // object.
    sprite.reset();
    device.reset();
    direct3d.reset();
    presentParams = PresentParams{};
    capabilities = Caps{};
    desktopMode = DisplayMode{};
    // Back to left-handed, so the default camera that Create sets is computed that way.
    handedness = 1;
    screenWidth = screenHeight = 0;
    lost = 0;
    inScene = 0;
    clearColour = 0xFF000000u;
    window = nullptr;
    for (auto& v : camera)
        for (float& f : v) f = 0.0f;
    view = Matrix{};
    projection = Matrix{};
}

// Tries the rows from first to last; column 0 is the device type, column 1 the behaviour flags.
// When no row works, device and presentParams keep their old values, so a second ladder can
// follow.
int GraphicsDevice::TryLadder(host::window::WindowHandle focus, const u32 (*ladder)[2], int steps,
                              const PresentParams& params) {
    for (int i = 0; i < steps; ++i) {
        // A fresh copy for each try, because CreateDevice may write into the parameters it is
        // given and a failed try must not colour the next one.
        PresentParams p = params;
        DevicePtr d;
        if (Failed(direct3d->CreateDevice(0, DeviceType(ladder[i][0]), focus, ladder[i][1], &p, &d))) continue;
        device = d;
        // Stores the parameters as the successful call left them; ResetDevice passes these on
        // later.
        presentParams = p;
        return 1;
    }
    return 0;
}

// Small textures or an unreadable display mode only bring a warning and creation goes on. Without
// capabilities or without a device it releases what it has and returns 0.
int GraphicsDevice::Create(host::window::WindowHandle focus, InstanceHandle, u32 width, u32 height, u32) {
    Release();
    direct3d = CreateDriver();
    if (!direct3d) {
        ShowError(kNoObject, kCaptionError);
        return 0;
    }

    // Holds the code of the latest failed query. If Hal, Ref and Sw all fail, the message follows
    // the code from Sw, the last one asked.
    Result capsError = RESULT_OK;
    bool haveCaps = false;
    for (DeviceType type : {DeviceType::Hal, DeviceType::Ref, DeviceType::Sw}) {
        capsError = direct3d->GetDeviceCaps(0, type, &capabilities);
        if (!Failed(capsError)) {
            haveCaps = true;
            break;
        }
    }
    if (!haveCaps) {
        if (capsError == ERR_OUTOFVIDEOMEMORY)
            ShowError(kCapsNoMemory, kCaptionError);
        else if (capsError == ERR_INVALIDDEVICE)
            ShowError(kCapsBadDevice, kCaptionError);
        else if (capsError == ERR_INVALIDCALL)
            ShowError(kCapsBadCall, kCaptionError);
        Release();
        return 0;
    }
    if (capabilities.maxTextureWidth < kMinTextureSide || capabilities.maxTextureHeight < kMinTextureSide)
        ShowError(kSmallTextures, kCaptionInitError);
    // desktopMode is needed later by CreateWindowedDevice, which takes its back buffer format from
    // it.
    if (Failed(direct3d->GetAdapterDisplayMode(0, &desktopMode))) ShowError(kNoDisplayMode, kCaptionInitError);

    PresentParams params;
    params.backBufferWidth = width;
    params.backBufferHeight = height;
    // For a windowed device, Direct3D 9 takes Unknown to mean the format of the current display
    // mode.
    params.backBufferFormat = Format::Unknown;
    params.backBufferCount = 1;
    // Copy allows just one back buffer, so backBufferCount has to stay 1. Unlike Discard, it
    // leaves the back buffer's content intact after a present.
    params.swapEffect = SwapEffect::Copy;
    params.deviceWindow = nullptr;
    params.windowed = true;
    params.enableAutoDepthStencil = true;
    params.autoDepthStencilFormat = Format::D16;
    // CaptureBackBuffer locks the back buffer directly, which Direct3D 9 refuses without this
    // flag.
    params.flags = PRESENTFLAG_LOCKABLE_BACKBUFFER;
    params.refreshRate = 0;
    params.presentationInterval = 0;

    // The capability bit tested is the one the game was tuned with; the ladder
    // below makes up for a wrong guess.
    const u32 behaviour =
        (capabilities.devCaps & DEVCAPS_TLVERTEXSYSTEMMEMORY) ? CREATE_HARDWARE_VERTEXPROCESSING : kSw;
    // Added to each row here so that the device guards its calls against use from several threads.
    // The rows of CreateWindowedDevice go without it.
    constexpr u32 mt = CREATE_MULTITHREADED;
    // With the capability bit set, the order is Hal with hardware, mixed, then software
    // processing, followed by Ref. With the bit clear, the first row already asks for software and
    // equals the third.
    const u32 ladder[kLadderSteps][2] = {{kHal, behaviour | mt}, {kHal, kMixed | mt}, {kHal, kSw | mt},
                                         {kRef, kSw | mt},       {kRef, kHw | mt},    {kRef, kMixed | mt},
                                         {kRef, kSw | mt}};
    // The second ladder runs only when the first returns 0. Both fill device and presentParams, so
    // the steps below need not know which one succeeded.
    if (!TryLadder(focus, ladder, kLadderSteps, params) && !CreateWindowedDevice(focus, width, height)) {
        ShowError(kNoDevice, kCaptionError);
        Release();
        return 0;
    }

    // The size must be stored before SetDefaultCamera, which derives the camera's distance and the
    // aspect ratio from it.
    window = focus;
    screenWidth = width;
    screenHeight = height;
    lost = 0;

    SetDefaultCamera();
    ApplyDrawStates(device.get());
    ApplyCullMode();
    CreateSprite(device, &sprite);
    return 1;
}

// Needs direct3d and desktopMode as Create has filled them. It sets just device and presentParams;
// size, camera and draw states are left to Create.
int GraphicsDevice::CreateWindowedDevice(host::window::WindowHandle focus, u32 width, u32 height) {
    if (!direct3d) return 0;
    PresentParams params;
    params.backBufferWidth = width;
    params.backBufferHeight = height;
    params.backBufferFormat = desktopMode.format;
    params.backBufferCount = 1;
    params.swapEffect = SwapEffect::Discard;
    params.windowed = true;
    // Drawing can do without a depth buffer because ApplyDrawStates turns the depth test off.
    params.enableAutoDepthStencil = false;
    params.flags = PRESENTFLAG_LOCKABLE_BACKBUFFER;
    params.refreshRate = 0;
    const u32 ladder[kLadderSteps][2] = {{kHal, kHw}, {kHal, kMixed}, {kHal, kSw}, {kRef, kSw},
                                         {kRef, kHw}, {kRef, kMixed}, {kRef, kSw}};
    return TryLadder(focus, ladder, kLadderSteps, params);
}

// Pixels blend as source x alpha + target x (1 - alpha), and both the texture's colour and its
// alpha are multiplied by the vertex colour. A texel of 200 under a vertex value of 128 gives
// about 100, which is how vertex alpha fades a picture.
void GraphicsDevice::ApplyDrawStates(Device* d) {
    if (!d) return;
    // Lighting is on by default in Direct3D 9 and would replace the vertices' own colours with
    // computed ones.
    d->SetRenderState(RenderState::Lighting, 0u);
    d->SetRenderState(RenderState::SrcBlend, Blend::SrcAlpha);
    d->SetRenderState(RenderState::DestBlend, Blend::InvSrcAlpha);
    d->SetRenderState(RenderState::AlphaBlendEnable, 1u);
    d->SetSamplerState(0, SamplerState::MinFilter, TextureFilter::Linear);
    d->SetSamplerState(0, SamplerState::MagFilter, TextureFilter::Linear);
    // With linear filtering, a wrapped address would blend the opposite edge of the texture into
    // the border pixels; clamping repeats the edge texel instead.
    d->SetSamplerState(0, SamplerState::AddressU, TextureAddress::Clamp);
    d->SetSamplerState(0, SamplerState::AddressV, TextureAddress::Clamp);
    d->SetTextureStageState(0, TextureStageState::ColorOp, TextureOp::Modulate);
    d->SetTextureStageState(0, TextureStageState::ColorArg1, TextureArg::Texture);
    d->SetTextureStageState(0, TextureStageState::ColorArg2, TextureArg::Diffuse);
    d->SetTextureStageState(0, TextureStageState::AlphaOp, TextureOp::Modulate);
    d->SetTextureStageState(0, TextureStageState::AlphaArg1, TextureArg::Texture);
    d->SetTextureStageState(0, TextureStageState::AlphaArg2, TextureArg::Diffuse);
    d->SetTextureStageState(1, TextureStageState::ColorOp, TextureOp::Disable);
    d->SetTextureStageState(1, TextureStageState::ColorArg1, TextureArg::Texture);
    d->SetTextureStageState(1, TextureStageState::ColorArg2, TextureArg::Diffuse);
    d->SetTextureStageState(1, TextureStageState::AlphaOp, TextureOp::Disable);
    d->SetTextureStageState(1, TextureStageState::AlphaArg1, TextureArg::Texture);
    d->SetTextureStageState(1, TextureStageState::AlphaArg2, TextureArg::Diffuse);
    // The order of the draw calls alone decides what covers what. Direct3D 9 starts with the test
    // on when the device has an automatic depth buffer, so it must be switched off here.
    d->SetRenderState(RenderState::ZEnable, 0u);
}

// Success throws the freshly reset device away, and the caller goes on to Create. After a failure
// the device stays for another try, but the sprite is gone until Create makes a new one.
int GraphicsDevice::ResetDevice() {
    if (!device) return 0;
    // The sprite holds device resources that can make Reset fail, so it goes first. Raw copies of
    // its pointer must be dropped before this call, as GraphicsManager::ReleaseAll does.
    sprite.reset();
    // Reset may write to its argument; the copy keeps presentParams unchanged for the next try.
    PresentParams params = presentParams;
    const Result r = device->Reset(&params);
    if (!Failed(r)) {
        Release();
        return 1;
    }
    if (r == ERR_DEVICELOST)
        DebugPrint(RESET_FAILED "(D3DERR_DEVICELOST)\n");
    else if (r == ERR_DEVICENOTRESET)
        DebugPrint(RESET_FAILED "(D3DERR_DEVICENOTRESET)\n");
    else if (r == ERR_NOTAVAILABLE)
        DebugPrint(RESET_FAILED "(D3DERR_NOTAVAILABLE)\n");
    else
        DebugPrint(RESET_FAILED "(%08X)\n", r);
    return 0;
}

// A second call inside an open scene neither clears nor begins again; it just sets the cull mode.
// If BeginScene fails, inScene stays 0 and the next call starts over, clear included.
int GraphicsDevice::BeginFrame(int clear) {
    if (!device || lost) return 0;
    if (!inScene) {
        if (clear) device->Clear(0, nullptr, CLEAR_TARGET, clearColour, 1.0f, 0);
        if (Failed(device->BeginScene())) return 0;
        inScene = 1;
    }
    ApplyCullMode();
    return 1;
}

int GraphicsDevice::Clear() {
    if (!device) return 0;
    // No rectangles means the whole current target. With CLEAR_TARGET alone, the depth 1.0 and
    // stencil 0 go unused.
    device->Clear(0, nullptr, CLEAR_TARGET, clearColour, 1.0f, 0);
    return 1;
}

// The scene is closed before presenting, since Direct3D 9 rejects a present inside a scene. With
// present 0 the scene is just closed and nothing is shown.
int GraphicsDevice::EndFrame(int present) {
    if (!device) return 1;
    if (lost) return 0;
    if (inScene) {
        device->EndScene();
        inScene = 0;
    }
    return present ? Present() : 1;
}

int GraphicsDevice::Present() {
    if (!device) return 1;
    if (lost) return 0;
    if (Failed(device->Present())) {
        // Any failure counts as lost, whatever its code. The flag goes back to 0 in Release and
        // Create, so frames resume after the device has been rebuilt.
        lost = 1;
        return 0;
    }
    return 1;
}

int GraphicsDevice::SetBlendNormal() {
    if (!device) return 0;
    device->SetRenderState(RenderState::AlphaBlendEnable, 1u);
    device->SetRenderState(RenderState::SrcBlend, Blend::SrcAlpha);
    device->SetRenderState(RenderState::DestBlend, Blend::InvSrcAlpha);
    return 1;
}

// Adds source x alpha to the target, saturating at 255: a source of 200 at alpha 128 on a target
// of 80 gives about 180, and black adds nothing. The state stays until SetBlendNormal or
// ApplyDrawStates sets another.
int GraphicsDevice::SetBlendAdditive() {
    if (!device) return 0;
    device->SetRenderState(RenderState::AlphaBlendEnable, 1u);
    device->SetRenderState(RenderState::SrcBlend, Blend::SrcAlpha);
    device->SetRenderState(RenderState::DestBlend, Blend::One);
    return 1;
}

// At 800 x 600 the eye stands about 0.724 from the origin, and 45 degrees then show about 0.8 x
// 0.6 units there. One pixel is thus about 0.001 units at z = 0; that holds for a 4:3 screen.
int GraphicsDevice::SetDefaultCamera() {
    return SetCamera(0.0f, 0.0f, float(screenWidth) * kDefaultCameraDistance, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f,
                     kDefaultFieldOfView);
}

// Stores the camera and both matrices even without a device, and passes them on only when there is
// one.
int GraphicsDevice::SetCamera(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ,
                              float upX, float upY, float upZ, float fieldOfView) {
    const Vector3 eye{eyeX, eyeY, eyeZ}, target{targetX, targetY, targetZ}, up{upX, upY, upZ};
    const float values[3][3] = {{eyeX, eyeY, eyeZ}, {targetX, targetY, targetZ}, {upX, upY, upZ}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) camera[i][j] = values[i][j];
    const float fov = fieldOfView * kDegreesToRadians;
    // The size is 0 before Create and after Release; a ratio of 1 avoids the division by zero.
    const float aspect = screenHeight ? float(screenWidth) / float(screenHeight) : 1.0f;
    // Only 1 is left-handed; 0 and 2 both get right-handed matrices and differ just in
    // ApplyCullMode. The near plane of 0.1 lies in front of the default picture for screens wider
    // than about 110 pixels.
    if (handedness == 1) {
        MatrixLookAtLH(&view, eye, target, up);
        MatrixPerspectiveFovLH(&projection, fov, aspect, 0.1f, 1000.0f);
    } else {
        MatrixLookAtRH(&view, eye, target, up);
        MatrixPerspectiveFovRH(&projection, fov, aspect, 0.1f, 1000.0f);
    }
    if (device) {
        device->SetTransform(TransformType::View, view);
        device->SetTransform(TransformType::Projection, projection);
    }
    return 1;
}

// Changing the handedness mirrors the winding on screen, so 1 and 2 drop opposite sides, while 0
// draws both. Another value leaves the mode as it was. BeginFrame calls this each time, so a
// changed handedness takes effect with the next frame.
int GraphicsDevice::ApplyCullMode() {
    if (!device) return 1;
    if (handedness == 0)
        device->SetRenderState(RenderState::CullMode, Cull::None);
    else if (handedness == 1)
        device->SetRenderState(RenderState::CullMode, Cull::CCW);
    else if (handedness == 2)
        device->SetRenderState(RenderState::CullMode, Cull::CW);
    return 1;
}

// out must have room for width x height x 3 bytes. An empty rectangle inside the buffer returns 1
// and writes nothing. The bounds are added in 64 bits, so an x of 10 with the largest int as width
// is refused instead of wrapping round.
int GraphicsDevice::CaptureBackBuffer(u8* out, int x, int y, int width, int height) {
    if (!out || !device) return 0;
    SurfacePtr back;
    if (Failed(device->GetBackBuffer(0, &back)) || !back) return 0;
    SurfaceDesc desc;
    if (Failed(back->GetDesc(&desc))) return 0;
    // The callers mean to stay inside the back buffer; a rectangle that does not
    // is refused rather than read past the rows.
    if (x < 0 || y < 0 || width < 0 || height < 0 || i64(x) + width > i64(desc.width) ||
        i64(y) + height > i64(desc.height))
        return 0;
    // The null rectangle locks the whole surface, so x and y are added by hand below. Nothing may
    // return between Lock and Unlock.
    LockedRect rect;
    if (Failed(back->Lock(&rect, nullptr, 0))) return 0;
    const u32 bpp = BytesPerPixel(desc.format);
    for (int row = 0; row < height; ++row) {
        // Rows lie pitch bytes apart, which can be more than the pixels need. With a pitch of 3200
        // and 4-byte pixels, (10, 2) starts at 2 x 3200 + 40 = 6440.
        const u8* src = static_cast<const u8*>(rect.bits) + size_t(y + row) * size_t(rect.pitch) + size_t(x) * bpp;
        host::sys::ByteReader words(src, size_t(width) * bpp);
        u8* dst = out + size_t(row) * size_t(width) * 3;
        for (int col = 0; col < width; ++col, dst += 3) {
            if (desc.format == Format::R5G6B5) {
                const u32 v = words.U16();
                // The low bits are blue. Shifting widens 5 bits by 3 and 6 bits by 2 without
                // filling the low bits, so full blue or red becomes 248 and full green 252.
                dst[0] = u8((v & 0x1F) << 3);
                dst[1] = u8(((v >> 5) & 0x3F) << 2);
                dst[2] = u8((v >> 11) << 3);
            } else if (desc.format == Format::X1R5G5B5) {
                // The other 16-bit layout, read as 16 bits too, not as 32.
                const u32 v = words.U16();
                // Five bits for each colour here, so green shifts by 3 as well. The top bit is
                // ignored: 0x7FFF gives 248 three times.
                dst[0] = u8((v & 0x1F) << 3);
                dst[1] = u8(((v >> 5) & 0x1F) << 3);
                dst[2] = u8(((v >> 10) & 0x1F) << 3);
            } else {
                // A 32-bit pixel lies in memory as blue, green, red and a fourth byte, which is
                // dropped.
                dst[0] = src[col * 4];
                dst[1] = src[col * 4 + 1];
                dst[2] = src[col * 4 + 2];
            }
        }
    }
    back->Unlock();
    return 1;
}
