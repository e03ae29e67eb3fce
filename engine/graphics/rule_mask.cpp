/*
 * Turns a grey picture into a table-driven fade. Loading decodes the picture into mask, top row
 * first, and works out the timing from the step and the requested duration, so both must be set
 * before it. Start then fixes the time origin, and each Step computes one alpha per grey level and
 * maps the whole mask through that table into alphaOut. The object stays active until the total
 * time has passed.
 */
#include "engine/graphics/rule_mask.h"

#include <algorithm>
#include <cstring>

#include "engine/resources/grp_decoder.h"
#include "engine/resources/grp_file.h"
#include "engine/resources/grp_header.h"
#include "engine/resources/grp_rle.h"
#include "host/sys/file_reader.h"

RuleMask::RuleMask() { SetStep(kRuleMaskMinStep); }

RuleMask::~RuleMask() { FreeBuffers(); }

int RuleMask::SetStep(i32 ms) {
    // The lower limit keeps the division by step in Step valid. The upper one keeps the last
    // start, 255 x 100 = 25500, within the u16 table.
    step = std::clamp(ms, kRuleMaskMinStep, kRuleMaskMaxStep);
    for (int v = 0; v < kRuleMaskLevels; ++v) levelStart[v] = u16(v * step);
    return 1;
}

int RuleMask::SetDuration(u32 ms) {
    requestedDuration = ms;
    return 1;
}

int RuleMask::Load(const ResourceRef& ref) {
    host::sys::FileReader reader;
    if (!OpenResource(ref, &reader)) return 0;
    std::vector<u8> bytes(kGrpHeaderSize);
    GrpHeader header;
    if (!reader.ReadExact(bytes.data(), bytes.size()) || !ReadGrpHeader(bytes.data(), bytes.size(), &header) ||
        header.compression != GRP_MASK)
        return 0;
    // Only the header and the block are read, however long the entry is.
    const u32 blockSize = header.planeSize[0];
    // The size comes from the file, so it is checked against what is left to read and a fixed
    // limit before memory is taken for it.
    if (blockSize > reader.Remaining() || blockSize > kGrpMaxFileBytes) return 0;
    bytes.resize(kGrpHeaderSize + size_t(blockSize));
    if (!reader.ReadExact(bytes.data() + kGrpHeaderSize, blockSize)) return 0;
    return LoadBytes(bytes.data(), bytes.size());
}

// Works in local buffers until every check has passed, so a refused file leaves the previous mask
// and its timing in place.
int RuleMask::LoadBytes(const u8* data, std::size_t size) {
    GrpHeader header;
    if (!data || !ReadGrpHeader(data, size, &header) || header.compression != GRP_MASK) return 0;
    const u32 w = header.width, h = header.height;
    const u64 pixels = u64(w) * h;
    if (pixels == 0 || pixels > kRuleMaskMaxPixels) return 0;
    const u32 blockSize = header.planeSize[0];
    if (blockSize > size - kGrpHeaderSize) return 0;
    const u8* block = data + kGrpHeaderSize;

    // The block must hold every row the header promises; what it holds beyond
    // them is not looked at.
    const i64 decodedSize = DecodeRle(block, blockSize, nullptr, 0);
    if (decodedSize < 0 || u64(decodedSize) < pixels || u64(decodedSize) > kRuleMaskMaxPixels ||
        u64(decodedSize) > std::max<u64>(pixels, u64(blockSize) * kGrpMaxBlockExpansion))
        return 0;
    std::vector<u8> decoded(static_cast<size_t>(decodedSize));
    if (DecodeRle(block, blockSize, decoded.data(), decoded.size()) != decodedSize) return 0;

    std::vector<u8> rows(static_cast<size_t>(pixels));
    u8 highest = 0;
    for (u32 r = 0; r < h; ++r) {
        // Stored from the bottom row up.
        const u8* from = decoded.data() + size_t(h - 1 - r) * w;
        std::memcpy(rows.data() + size_t(r) * w, from, w);
        for (u32 c = 0; c < w; ++c) highest = std::max(highest, from[c]);
    }

    mask = std::move(rows);
    // All zero, so the new scene is hidden until the first Step.
    alphaOut.assign(size_t(pixels), 0);
    width = i32(w);
    height = i32(h);
    pixelCount = i32(pixels);
    levelCount = highest + 1;

    // s is the time for all levels to start. With step 1 and 256 levels, a duration of 1000 leaves
    // a fade of 744 and a total of 1000. With step 10, s is 2560 and exceeds the duration, so the
    // fade takes the full 1000 and the total grows to 3560.
    const u32 d = requestedDuration, s = u32(step) * u32(levelCount);
    if (d >= s) {
        totalTime = d;
        fadeWidth = d - s;
    } else {
        fadeWidth = d;
        totalTime = s + d;
    }
    std::memset(levelAlpha, 0, sizeof levelAlpha);
    active = 1;
    return 1;
}

void RuleMask::Start(u32 now) { startTime = now; }

int RuleMask::Step(u32 now) {
    if (!active) return 0;
    if (now == lastTime) return 1;
    elapsed = now - startTime;
    // The final call still writes a fully opaque picture and returns 2; only the call after it
    // returns 0.
    if (elapsed >= totalTime) {
        std::memset(levelAlpha, 255, sizeof levelAlpha);
        active = 0;
    } else {
        // Counts the levels whose start has come, so the subtraction below can't go under zero. At
        // 25 ms with step 10, levels 0 to 2 have started.
        const i32 reached = i32(std::min<u32>(elapsed / u32(step) + 1, u32(levelCount)));
        for (i32 v = 0; v < reached; ++v) {
            const u32 e = elapsed - levelStart[v];
            // A fade width of 0 takes the 255 branch, so there is no division by zero.
            levelAlpha[v] = e < fadeWidth ? u8(float(e) / float(fadeWidth) * 255.0f) : 255;
        }
    }
    lastTime = now;
    // Through local pointers and a copy of the table: a byte store may alias
    // anything, which would reload all three every pixel.
    u8 table[kRuleMaskLevels];
    std::memcpy(table, levelAlpha, sizeof table);
    const u8* grey = mask.data();
    u8* out = alphaOut.data();
    const size_t n = std::min(alphaOut.size(), mask.size());
    for (size_t i = 0; i < n; ++i) out[i] = table[grey[i]];
    return 2;
}

const u8* RuleMask::Alpha(i32* outWidth, i32* outHeight) const {
    const u8* alpha = Alpha();
    if (outWidth) *outWidth = alpha ? width : 0;
    if (outHeight) *outHeight = alpha ? height : 0;
    return alpha;
}

int RuleMask::FreeBuffers() {
    mask.clear();
    mask.shrink_to_fit();
    alphaOut.clear();
    alphaOut.shrink_to_fit();
    pixelCount = 0;
    return 1;
}
