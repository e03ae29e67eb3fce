/*
 * Answers capability and display-mode queries for a single adapter, number 0, and creates devices
 * on it. The Driver methods check their arguments first, then ask the fault_state hooks whether to
 * fail, and pass a hook's error back unchanged. CreateDevice publishes a device only after
 * Device::Build has succeeded.
 */
#include "host/gpu/driver.h"

#include <new>

#include "host/gpu/detail/fault_state.h"
#include "host/window/display.h"

namespace host::gpu {

DriverPtr CreateDriver() {
    if (detail::DriverCreationFails()) return nullptr;
    // With nothrow, running out of memory also gives null, the same answer as an injected failure.
    return DriverPtr(new (std::nothrow) Driver);
}

Result Driver::GetDeviceCaps(u32 adapter, DeviceType type, Caps* out) const {
    if (adapter != 0 || !out) return ERR_INVALIDCALL;
    if (type != DeviceType::Hal && type != DeviceType::Ref && type != DeviceType::Sw) return ERR_INVALIDCALL;
    if (Result r = detail::CapsFailure(type)) return r;
    Caps c;
    c.deviceType = type;
    c.devCaps = DEVCAPS_TLVERTEXSYSTEMMEMORY | DEVCAPS_HWTRANSFORMANDLIGHT;
    c.maxTextureWidth = c.maxTextureHeight = detail::MaxTextureSize();
    *out = c;
    return RESULT_OK;
}

Result Driver::GetAdapterDisplayMode(u32 adapter, DisplayMode* out) const {
    if (adapter != 0 || !out) return ERR_INVALIDCALL;
    if (Result r = detail::DisplayModeFailure()) return r;
    window::DisplayMode m = window::CurrentDisplayMode();
    if (m.width == 0 || m.height == 0) return ERR_NOTAVAILABLE;
    out->width = m.width;
    out->height = m.height;
    out->refreshRate = m.refreshRate;
    // Any depth other than 16 bits, 24 or 32 alike, is reported as X8R8G8B8.
    out->format = m.bitsPerPixel == 16 ? Format::R5G6B5 : Format::X8R8G8B8;
    return RESULT_OK;
}

Result Driver::CreateDevice(u32 adapter, DeviceType type, window::Window* focusWindow, u32 behaviour,
                            PresentParams* params, DevicePtr* out) {
    if (!out) return ERR_INVALIDCALL;
    *out = nullptr;
    if (adapter != 0 || !params) return ERR_INVALIDCALL;
    if (type != DeviceType::Hal && type != DeviceType::Ref && type != DeviceType::Sw) return ERR_INVALIDDEVICE;
    u32 vp = behaviour &
             (CREATE_SOFTWARE_VERTEXPROCESSING | CREATE_HARDWARE_VERTEXPROCESSING | CREATE_MIXED_VERTEXPROCESSING);
    // Exactly one of the three flags must be set: none, or software and hardware together, equals
    // no single flag and is refused.
    if (vp != CREATE_SOFTWARE_VERTEXPROCESSING && vp != CREATE_HARDWARE_VERTEXPROCESSING &&
        vp != CREATE_MIXED_VERTEXPROCESSING)
        return ERR_INVALIDCALL;
    if (Result r = detail::CapsFailure(type)) return r;
    if (Result r = detail::CreateDeviceFailure(type, behaviour)) return r;
    Device* d = new (std::nothrow) Device;
    if (!d) return ERR_OUTOFVIDEOMEMORY;
    // Owned before Build runs, so the early return on failure destroys the half-built device. The
    // constructor is private, which rules out make_shared.
    DevicePtr device(d);
    CreationParams creation;
    creation.adapter = adapter;
    creation.deviceType = type;
    creation.focusWindow = focusWindow;
    creation.behaviourFlags = behaviour;
    if (Result r = device->Build(creation, params)) return r;
    *out = device;
    return RESULT_OK;
}

}  // namespace host::gpu
