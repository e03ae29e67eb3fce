// A rule mask: an 8-bit grey picture that decides, pixel by pixel, when the new
// scene shows through during the mask transition. Darker levels start first,
// each one `step` milliseconds after the one below, and fade in over the fade
// width; each frame gives an alpha byte per pixel for the new scene's target.
// The file is a GRP header of type 0xFE and one byte-RLE block of the rows,
// stored bottom row first. The mask transition plays it through the
// TransitionMask interface.
#pragma once
#include <cstddef>
#include <vector>

#include "engine/graphics/transition_effect.h"
#include "engine/resources/resource_ref.h"
#include "host/sys/types.h"

constexpr int kRuleMaskLevels = 256;
constexpr u32 kRuleMaskDefaultDuration = 1000;
constexpr i32 kRuleMaskMinStep = 1;
constexpr i32 kRuleMaskMaxStep = 100;
// No screen is larger; a header claiming more is refused before anything is
// allocated.
constexpr u32 kRuleMaskMaxPixels = 4096u * 4096u;

class RuleMask : public TransitionMask {
public:
    RuleMask();
    ~RuleMask() override;
    RuleMask(const RuleMask&) = delete;
    RuleMask& operator=(const RuleMask&) = delete;

    // Clamped to 1-100 ms between the starts of two adjacent levels. 1.
    int SetStep(i32 ms);
    // Takes effect at the next load. 1.
    int SetDuration(u32 ms);
    // 1, armed; 0, nothing changed, when the resource cannot be read or is not a
    // whole mask: another type byte, no pixels or more than any screen has, a
    // block cut short or malformed, or rows the block does not fill.
    int Load(const ResourceRef& ref);
    // The same from the bytes of a mask file.
    int LoadBytes(const u8* data, std::size_t size);
    // The transition's start; Step measures from here.
    void Start(u32 now);
    void SetStartTime(u32 now) override { Start(now); }
    // 0 when not active, 1 when nothing changed since the last call, 2 when the
    // alpha bytes were computed afresh (also once more when the time runs out,
    // with every pixel opaque).
    int Step(u32 now) override;
    int FreeBuffers();

    // width x height alpha bytes, top row first; null before a load.
    const u8* Alpha() const { return alphaOut.empty() ? nullptr : alphaOut.data(); }
    const u8* Alpha(i32* outWidth, i32* outHeight) const override;

    u32 active = 0;
    u32 requestedDuration = kRuleMaskDefaultDuration;
    u32 totalTime = kRuleMaskDefaultDuration;  // every pixel opaque after this
    u32 fadeWidth = 0;                         // one level from alpha 0 to 255
    u32 elapsed = 0;
    i32 step = kRuleMaskMinStep;
    u32 startTime = 0;
    u32 lastTime = 0;
    i32 levelCount = 0;  // highest grey value plus 1
    u16 levelStart[kRuleMaskLevels] = {};
    u8 levelAlpha[kRuleMaskLevels] = {};
    std::vector<u8> mask;      // grey values, top row first
    std::vector<u8> alphaOut;  // alpha values, top row first
    i32 width = 0, height = 0;
    i32 pixelCount = 0;
};
