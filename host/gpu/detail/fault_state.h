// The switches of headless.h as the device reads them. Internal to host/gpu.
#pragma once
#include "host/gpu/types.h"

namespace host::gpu::detail {

bool DriverCreationFails();
Result CapsFailure(DeviceType type);
Result CreateDeviceFailure(DeviceType type, u32 behaviour);
Result DisplayModeFailure();
u32 MaxTextureSize();
// Counts a present; true when this one loses the device.
bool TakePresentLoss();
int LostChecks();
// RESULT_OK when no injected failure is left.
Result TakeResetFailure();
bool TakeResourceFailure();
bool TakeLockFailure();
bool TakeBeginSceneFailure();
bool TakeRenderTargetSetFailure();
bool TakeDepthSurfaceSetFailure();
bool TakeViewportSetFailure();

void CountSurface(int delta);
void CountDevice(int delta);
void CountPresent();

}  // namespace host::gpu::detail
