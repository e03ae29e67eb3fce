// Feeds arbitrary bytes to the GRP decoder as a whole picture, and to each block
// decoder on its own.
#include "engine/resources/grp_decoder.h"
#include "engine/resources/grp_huffman.h"
#include "engine/resources/grp_lz.h"
#include "engine/resources/grp_rle.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// Keeps the fuzzer's pictures small; larger headers still run, against a
// smaller area, and must be refused.
constexpr int kMaxSide = 300;
constexpr size_t kMaxBlockOutput = 1 << 20;

void DecodeBlock(const u8* data, size_t size) {
    using Decoder = i64 (*)(const u8*, size_t, u8*, size_t);
    const Decoder decoders[] = {DecodeRle, DecodeHuffman, DecodeLz};
    const Decoder decode = decoders[data[0] % 3];
    const i64 outSize = decode(data + 1, size - 1, nullptr, 0);
    if (outSize < 0 || size_t(outSize) > kMaxBlockOutput) return;
    std::vector<u8> out(static_cast<size_t>(outSize));
    decode(data + 1, size - 1, out.data(), out.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    GrpHeader header;
    if (ReadGrpHeader(data, size, &header)) {
        const int w = std::min<int>(header.width, kMaxSide);
        const int h = std::min<int>(header.height, kMaxSide);
        std::vector<u32> pixels(size_t(w) * h, 0x80808080u);
        DecodeGrp(data, size, GrpPixels{pixels.data(), w, h, w * 4});
    }
    if (size > 0) DecodeBlock(data, size);
    return 0;
}
