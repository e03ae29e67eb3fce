// Puts a finished frame onto a window of another size, in our own code, since
// the window surface is all the real backend presents through.
#pragma once
#include <vector>

#include "host/sys/types.h"

struct SDL_Surface;

namespace host::window {

// Scales a tightly packed A8R8G8B8 frame over the whole destination (stretched,
// as full screen has always shown it), bilinear from pixel centres with clamped
// edges; an equal size is a plain copy. dst rows are dstPitchBytes apart.
void ScaleFrame(const u32* src, int srcWidth, int srcHeight, u32* dst, int dstWidth, int dstHeight, int dstPitchBytes);

// ScaleFrame onto a surface of any pixel layout, opaque whatever the frame's
// alpha; other layouts than xRGB go through staging. False when the surface
// could not be locked or converted into.
bool FillSurface(const u32* frame, int width, int height, SDL_Surface* surface, std::vector<u32>* staging);

}  // namespace host::window
