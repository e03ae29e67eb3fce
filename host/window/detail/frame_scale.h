// Puts a finished frame onto a window of another size, in our own code, since
// the window surface is all the real backend presents through.
#pragma once
#include "host/sys/types.h"

namespace host::window {

// Scales a tightly packed A8R8G8B8 frame over the whole destination (stretched,
// as full screen has always shown it), bilinear from pixel centres with clamped
// edges; an equal size is a plain copy. dst rows are dstPitchBytes apart.
void ScaleFrame(const u32* src, int srcWidth, int srcHeight, u32* dst, int dstWidth, int dstHeight,
                int dstPitchBytes);

}  // namespace host::window
