// Shared by the image-file fuzz targets: half the inputs are taken as they come,
// the other half first become a well-formed file of the format (size, layout and
// pixels drawn from the input) that is then damaged at input-chosen places, so
// the decoders' inner paths are reached as often as their header checks.
#pragma once
#include "host/gpu/detail/image_decode.h"
#include "tests/support/image_writer.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace imagefuzz {

class Input {
public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    u32 Below(u32 n) { return n ? Byte() % n : 0; }
    bool Empty() const { return pos_ >= size_; }

    // A small picture whose pixels come from the input.
    testsupport::TestImage Picture(bool fewColours) {
        testsupport::TestImage img;
        img.width = 1 + Below(24);
        img.height = 1 + Below(24);
        u32 palette[4] = {Word(), Word(), Word(), Word()};
        for (u32 i = 0; i < img.width * img.height; ++i)
            img.pixels.push_back(fewColours ? palette[Byte() & 3] : Word());
        return img;
    }

    // Flips bytes, patches a few to chosen values and may cut the end.
    void Damage(std::string* file) {
        u32 edits = Below(6);
        for (u32 i = 0; i < edits && !file->empty(); ++i) {
            size_t at = (static_cast<size_t>(Byte()) << 8 | Byte()) % file->size();
            (*file)[at] = static_cast<char>(Byte());
        }
        if (Byte() < 32 && !file->empty()) file->resize((static_cast<size_t>(Byte()) << 8 | Byte()) % file->size());
    }

private:
    u32 Word() { return static_cast<u32>(Byte()) << 24 | Byte() << 16 | Byte() << 8 | Byte(); }

    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

// Runs one decoder and the sniffing dispatcher on the bytes; whatever they
// report must hold together.
inline void Check(bool (*decode)(const u8*, size_t, host::gpu::DecodedImage*), const std::string& file) {
    const u8* p = reinterpret_cast<const u8*>(file.data());
    host::gpu::DecodedImage out;
    bool ok = decode(p, file.size(), &out);
    if (ok && (out.width == 0 || out.height == 0 || out.width > host::gpu::kMaxImageSide ||
               out.height > host::gpu::kMaxImageSide || out.pixels.size() != size_t(out.width) * out.height))
        std::abort();
    if (!ok && (out.width || out.height || !out.pixels.empty())) std::abort();
    // One picture at a time: a legal file may ask for the largest size.
    out = host::gpu::DecodedImage();
    host::gpu::DecodedImage any;
    bool anyOk = host::gpu::DecodeImageFile(p, file.size(), &any);
    if (anyOk && any.pixels.size() != size_t(any.width) * any.height) std::abort();
}

}  // namespace imagefuzz
