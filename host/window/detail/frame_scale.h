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

struct FramePart {
    int x = 0, y = 0, width = 0, height = 0;
};
// The pixels of `part` of what ScaleFrame would write, into `out` (its top
// left pixel), rows outPitchBytes apart.
void ScaleFramePart(const u32* src, int srcWidth, int srcHeight, int dstWidth, int dstHeight, const FramePart& part,
                    u32* out, int outPitchBytes);
// The part of the destination that a change to `part` of the source reaches.
FramePart ScaledPart(int srcWidth, int srcHeight, int dstWidth, int dstHeight, const FramePart& part);

// ScaleFrame onto a surface of any pixel layout, opaque whatever the frame's
// alpha; other layouts than xRGB go through staging. False when the surface
// could not be locked or converted into.
bool FillSurface(const u32* frame, int width, int height, SDL_Surface* surface, std::vector<u32>* staging);
// FillSurface of the surface's `part` alone.
bool FillSurfacePart(const u32* frame, int width, int height, SDL_Surface* surface, const FramePart& part,
                     std::vector<u32>* staging);

}  // namespace host::window
