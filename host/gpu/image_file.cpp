#include "host/gpu/image_file.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "host/gpu/detail/image_decode.h"
#include "host/sys/file.h"

namespace host::gpu {
namespace {

// Larger files are not pictures the engine loads; refusing them keeps a
// corrupt size from asking for gigabytes.
constexpr long kMaxImageFileBytes = 256L * 1024 * 1024;

}  // namespace

Result CreateTextureFromFile(Device* device, const char* path, Pool pool, TexturePtr* out, ImageInfo* info) {
    if (!out) return ERR_INVALIDCALL;
    *out = nullptr;
    if (!device || !path) return ERR_INVALIDCALL;
    FILE* f = sys::OpenFile(path, "rb");
    if (!f) return ERR_NOTFOUND;
    std::vector<u8> data;
    bool ok = std::fseek(f, 0, SEEK_END) == 0;
    long size = ok ? std::ftell(f) : -1;
    if (size < 0 || size > kMaxImageFileBytes || std::fseek(f, 0, SEEK_SET) != 0) ok = false;
    if (ok) {
        data.resize(size_t(size));
        ok = size == 0 || std::fread(data.data(), 1, data.size(), f) == data.size();
    }
    std::fclose(f);
    if (!ok) return ERR_INVALIDDATA;
    DecodedImage image;
    if (!DecodeImageFile(data.data(), data.size(), &image) || image.width == 0 || image.height == 0 ||
        image.pixels.size() != size_t(image.width) * image.height)
        return ERR_INVALIDDATA;
    TexturePtr t;
    if (Result r = device->CreateTexture(image.width, image.height, 0, Format::A8R8G8B8, pool, &t)) return r;
    const SurfacePtr& s = t->Level0();
    for (u32 y = 0; y < image.height; ++y)
        std::memcpy(s->Bits() + size_t(y) * s->Pitch(), &image.pixels[size_t(y) * image.width], size_t(image.width) * 4);
    if (info) *info = ImageInfo{image.width, image.height};
    *out = t;
    return RESULT_OK;
}

}  // namespace host::gpu
