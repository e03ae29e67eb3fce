// Stands in for the 3D system object: the one adapter's capabilities per
// device type, its display mode, and device creation. Every device type (HAL,
// REF, SW) is the same software device here; tests make types fail through
// headless.h to walk a caller's fallback ladder.
#pragma once
#include <memory>

#include "host/gpu/device.h"
#include "host/gpu/types.h"

namespace host::gpu {

class Driver;
using DriverPtr = std::shared_ptr<Driver>;

// Null when the system object cannot be made (fault injection).
DriverPtr CreateDriver();

class Driver {
public:
    u32 AdapterCount() const { return 1; }
    // The capabilities of a device type of adapter 0: the largest texture and
    // the device bits (vertex processing in hardware is reported).
    Result GetDeviceCaps(u32 adapter, DeviceType type, Caps* out) const;
    // The desktop mode: its size and refresh rate, format R5G6B5 on a 16-bit
    // desktop, else X8R8G8B8.
    Result GetAdapterDisplayMode(u32 adapter, DisplayMode* out) const;
    // A windowed device with one back buffer. behaviour needs exactly one of
    // the vertex-processing flags. params is read and filled in: a zero size
    // becomes the window's client size, an Unknown format the desktop's. A
    // device type whose capabilities cannot be read cannot be created either.
    Result CreateDevice(u32 adapter, DeviceType type, window::Window* focusWindow, u32 behaviour, PresentParams* params,
                        DevicePtr* out);
};

}  // namespace host::gpu
