// Decoding speed of GRP pictures against libpng: an 800 x 600 photo-like picture
// with a figure-shaped alpha, stored in each of the five GRP packings and as a
// PNG, each decoded into a ready pixel area. Prints the median time of each and
// how many times faster than libpng each GRP packing decodes (the aim is 2 or more).
#include "engine/resources/grp_decoder.h"
#include "tests/support/grp_encoder.h"

#include <png.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
// Odd, so the sorted times have a true middle: index 41 / 2 = 20, with 20 samples on either side.
constexpr int kRuns = 41;

// Only the call to run is timed, not storing the sample. The first failing run ends the
// measurement with -1, which no real duration can be, so callers test for a negative result.
double MedianMs(const std::function<bool()>& run) {
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        if (!run()) return -1;
        const auto t1 = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

png_image PngImage() {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = kWidth;
    image.height = kHeight;
    image.format = PNG_FORMAT_BGRA;  // the A8R8G8B8 byte order
    return image;
}

}  // namespace

int main() {
    const testsupport::GrpSource picture = testsupport::MakeTestPicture(kWidth, kHeight, 2024, true);
    // Allocated once and overwritten by every decode, PNG and GRP alike, so no timing includes
    // allocating the output.
    std::vector<u32> area(size_t(kWidth) * kHeight);
    const GrpPixels target{area.data(), kWidth, kHeight, kWidth * 4};

    double pngMs = -1;
    size_t pngSize = 0;
    {
        png_image w = PngImage();
        png_alloc_size_t size = 0;
        // With a null buffer libpng only reports the size it needs; the second call does the
        // writing.
        png_image_write_to_memory(&w, nullptr, &size, 0, picture.pixels.data(), 0, nullptr);
        std::vector<u8> file(size);
        if (size && png_image_write_to_memory(&w, file.data(), &size, 0, picture.pixels.data(), 0, nullptr)) {
            // The second call sets size to the bytes really written, so the decoder gets no
            // trailing zeros.
            file.resize(size);
            pngSize = size;
            pngMs = MedianMs([&] {
                png_image r{};
                r.version = PNG_IMAGE_VERSION;
                if (!png_image_begin_read_from_memory(&r, file.data(), file.size())) return false;
                // Has to follow begin_read, which fills in the format found in the file; setting
                // it here asks libpng to convert to the byte order the GRP side uses.
                r.format = PNG_FORMAT_BGRA;
                const bool ok = png_image_finish_read(&r, nullptr, area.data(), 0, nullptr);
                png_image_free(&r);
                return ok;
            });
        }
    }
    // Still -1 if encoding failed or if a decode did.
    if (pngMs < 0)
        std::printf("libpng could not encode or decode the picture: no ratios\n");
    else
        std::printf("%-26s %9zu bytes  %8.3f ms\n", "PNG (libpng)", pngSize, pngMs);

    struct Packing {
        const char* name;
        u8 type;
    };
    const Packing packings[] = {
        {"GRP 1 plane-RLE", GRP_PLANE_RLE},        {"GRP 2 tiled RLE", GRP_RLE_2},
        {"GRP 3 RLE, sparse colour", GRP_RLE_3},   {"GRP 0xA1 Huffman + RLE", GRP_HUFFMAN_RLE},
        {"GRP 0xA2 Huffman + LZ", GRP_HUFFMAN_LZ},
    };
    // Without a PNG time this starts false, so the last line cannot claim success.
    bool allFast = pngMs > 0;
    for (const Packing& p : packings) {
        testsupport::GrpEncodeOptions options;
        options.tileSize = 16;
        const testsupport::Bytes file = testsupport::EncodeGrp(picture, p.type, options);
        // Encoding is done beforehand, outside the timing.
        const double ms = MedianMs([&] { return DecodeGrp(file.data(), file.size(), target) == 1; });
        if (ms < 0) {
            std::printf("%-26s decoding failed\n", p.name);
            allFast = false;
            continue;
        }
        std::printf("%-26s %9zu bytes  %8.3f ms", p.name, file.size(), ms);
        if (pngMs > 0) {
            // For example, 6 ms for PNG against 2.5 ms gives 2.40 and passes; against 4 ms it
            // gives 1.50, which is marked and clears allFast for good.
            const double ratio = pngMs / ms;
            std::printf("  libpng / GRP %5.2f%s", ratio, ratio >= 2.0 ? "" : "  (below 2)");
            allFast = allFast && ratio >= 2.0;
        }
        std::printf("\n");
    }
    std::printf("%s\n", allFast ? "every GRP packing decodes at least twice as fast as libpng"
                                : "not every GRP packing reaches twice libpng's speed");
    // A missed aim or a failed decode shows only in the printed text, not in the exit status.
    return 0;
}
