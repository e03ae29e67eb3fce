// Feeds arbitrary bytes to the rule-mask loader as a mask file, then runs what
// it loaded through its whole fade: every pixel must end opaque.
#include "engine/graphics/rule_mask.h"

#include <cstdint>
#include <cstdlib>

namespace {

// Larger masks load but are not stepped, to keep each run quick.
constexpr i32 kMaxSteppedPixels = 1 << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RuleMask mask;
    if (!mask.LoadBytes(data, size) || mask.pixelCount > kMaxSteppedPixels) return 0;
    if (mask.mask.size() != size_t(mask.pixelCount) || mask.levelCount < 1 || mask.levelCount > kRuleMaskLevels)
        std::abort();
    mask.Start(7);
    for (u32 t : {7u, 8u, 7u + mask.totalTime / 2, 7u + mask.totalTime}) mask.Step(t);
    if (mask.Step(8u + mask.totalTime) != 0) std::abort();
    for (i32 i = 0; i < mask.pixelCount; ++i)
        if (mask.Alpha()[i] != 255) std::abort();
    return 0;
}
