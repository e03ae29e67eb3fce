// Numbers, formats and records shared by the software 3D device: the result
// codes the engine prints in hex, pixel formats, pools, usage bits, creation
// flags and the small records passed to and from the device.
//
// Numeric values are the classic ones wherever the engine stores, compares or
// prints them (format 21, managed pool 1, error codes in its debug lines).
#pragma once
#include "host/sys/types.h"

namespace host::window {
struct Window;
}

namespace host::gpu {

// Result of every device call: 0 is success, anything else an error code.
using Result = u32;
constexpr Result RESULT_OK = 0;
constexpr Result ERR_NOTFOUND = 0x88760866u;
constexpr Result ERR_INVALIDDEVICE = 0x88760867u;
constexpr Result ERR_DEVICELOST = 0x88760868u;
constexpr Result ERR_DEVICENOTRESET = 0x88760869u;
constexpr Result ERR_NOTAVAILABLE = 0x8876086Au;
constexpr Result ERR_INVALIDCALL = 0x8876086Cu;
constexpr Result ERR_OUTOFVIDEOMEMORY = 0x8876017Cu;
constexpr Result ERR_INVALIDDATA = 0x88760B59u;  // an image file that cannot be read
constexpr Result ERR_OUTOFMEMORY = 0x8007000Eu;

inline bool Failed(Result r) { return r != RESULT_OK; }

enum class Format : u32 {
    Unknown = 0,
    A8R8G8B8 = 21,  // the engine's format: bytes B, G, R, A in memory
    X8R8G8B8 = 22,  // as above, alpha ignored (reads as 255)
    R5G6B5 = 23,
    X1R5G5B5 = 24,
    D16 = 80,  // depth only
};

enum class Pool : u32 {
    Default = 0,    // "video memory": not lockable (except a lockable back buffer); blocks a reset while alive
    Managed = 1,    // lockable, survives a reset
    SystemMem = 2,  // lockable, survives a reset, cannot be drawn from
};

constexpr u32 USAGE_RENDERTARGET = 0x1;
constexpr u32 USAGE_DEPTHSTENCIL = 0x2;

enum class DeviceType : u32 { Hal = 1, Ref = 2, Sw = 3 };

// Behaviour flags of device creation; exactly one vertex-processing kind.
constexpr u32 CREATE_MULTITHREADED = 0x04;
constexpr u32 CREATE_SOFTWARE_VERTEXPROCESSING = 0x20;
constexpr u32 CREATE_HARDWARE_VERTEXPROCESSING = 0x40;
constexpr u32 CREATE_MIXED_VERTEXPROCESSING = 0x80;

// Device capability bits.
constexpr u32 DEVCAPS_TLVERTEXSYSTEMMEMORY = 0x40;
constexpr u32 DEVCAPS_HWTRANSFORMANDLIGHT = 0x10000;

struct Caps {
    DeviceType deviceType = DeviceType::Hal;
    u32 devCaps = 0;
    u32 maxTextureWidth = 0, maxTextureHeight = 0;
};

struct DisplayMode {
    u32 width = 0, height = 0, refreshRate = 0;
    Format format = Format::Unknown;
};

enum class SwapEffect : u32 { Discard = 1, Flip = 2, Copy = 3 };
constexpr u32 PRESENTFLAG_LOCKABLE_BACKBUFFER = 0x1;

struct PresentParams {
    u32 backBufferWidth = 0, backBufferHeight = 0;  // 0: the window's client size
    Format backBufferFormat = Format::Unknown;      // Unknown: the desktop's format
    u32 backBufferCount = 1;
    SwapEffect swapEffect = SwapEffect::Discard;
    window::Window* deviceWindow = nullptr;  // null: the focus window
    bool windowed = true;
    bool enableAutoDepthStencil = false;
    Format autoDepthStencilFormat = Format::Unknown;
    u32 flags = 0;
    u32 refreshRate = 0;
    u32 presentationInterval = 0;
};

struct CreationParams {
    u32 adapter = 0;
    DeviceType deviceType = DeviceType::Hal;
    window::Window* focusWindow = nullptr;
    u32 behaviourFlags = 0;
};

struct Rect {
    i32 left = 0, top = 0, right = 0, bottom = 0;
};

struct Point {
    i32 x = 0, y = 0;
};

struct Viewport {
    u32 x = 0, y = 0, width = 0, height = 0;
    float minZ = 0.0f, maxZ = 1.0f;
};

struct LockedRect {
    i32 pitch = 0;  // bytes from one row to the next: exactly width x bytes per pixel
    void* bits = nullptr;
};

struct SurfaceDesc {
    Format format = Format::Unknown;
    u32 usage = 0;
    Pool pool = Pool::Default;
    u32 width = 0, height = 0;
};

// Lock flags are accepted and have no effect (every lock sees the real pixels).
constexpr u32 LOCK_READONLY = 0x10;
constexpr u32 LOCK_NOSYSLOCK = 0x800;
constexpr u32 LOCK_DISCARD = 0x2000;

// Clear flags.
constexpr u32 CLEAR_TARGET = 0x1;
constexpr u32 CLEAR_ZBUFFER = 0x2;
constexpr u32 CLEAR_STENCIL = 0x4;

enum class TransformType : u32 { View = 2, Projection = 3, World = 256 };

enum class RenderState : u32 {
    ZEnable = 7,
    SrcBlend = 19,
    DestBlend = 20,
    CullMode = 22,
    AlphaBlendEnable = 27,
    Lighting = 137,
};

enum class Blend : u32 { Zero = 1, One = 2, SrcAlpha = 5, InvSrcAlpha = 6 };
enum class Cull : u32 { None = 1, CW = 2, CCW = 3 };

enum class SamplerState : u32 { AddressU = 1, AddressV = 2, MagFilter = 5, MinFilter = 6 };
enum class TextureFilter : u32 { None = 0, Point = 1, Linear = 2 };
enum class TextureAddress : u32 { Wrap = 1, Clamp = 3 };

enum class TextureStageState : u32 {
    ColorOp = 1,
    ColorArg1 = 2,
    ColorArg2 = 3,
    AlphaOp = 4,
    AlphaArg1 = 5,
    AlphaArg2 = 6,
};
enum class TextureOp : u32 { Disable = 1, SelectArg1 = 2, SelectArg2 = 3, Modulate = 4 };
enum class TextureArg : u32 { Diffuse = 0, Current = 1, Texture = 2 };

enum class PrimitiveType : u32 { TriangleList = 4, TriangleStrip = 5, TriangleFan = 6 };

// Vertex layout bits: position (3 floats), then diffuse (u32 ARGB), then one
// pair of texture coordinates.
constexpr u32 FVF_XYZ = 0x002;
constexpr u32 FVF_DIFFUSE = 0x040;
constexpr u32 FVF_TEX1 = 0x100;

}  // namespace host::gpu
