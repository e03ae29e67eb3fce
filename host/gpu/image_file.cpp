/*
 * Turns an image file into a texture in one pass: read whole, decode, create, copy the rows. Each
 * stage returns its own error and the caller's texture stays null until all have succeeded.
 */
#include "host/gpu/image_file.h"

#include <cstring>
#include <vector>

#include "host/gpu/detail/image_decode.h"
#include "host/sys/file_reader.h"

namespace host::gpu {
namespace {

// Larger files are not pictures the engine loads; refusing them keeps a
// corrupt size from asking for gigabytes.
constexpr u64 kMaxImageFileBytes = 256ull * 1024 * 1024;

}  // namespace

Result CreateTextureFromFile(Device* device, const char* path, Pool pool, TexturePtr* out, ImageInfo* info) {
    if (!out) return ERR_INVALIDCALL;
    *out = nullptr;
    if (!device || !path) return ERR_INVALIDCALL;
    sys::FileReader file;
    if (!file.Open(path)) return ERR_NOTFOUND;
    std::vector<u8> data;
    if (!file.ReadAll(&data, kMaxImageFileBytes)) return ERR_INVALIDDATA;
    file.Close();
    DecodedImage image;
    // The pixel count must match the size exactly, because the row copy below reads width x height
    // values without further checks.
    if (!DecodeImageFile(data.data(), data.size(), &image) || image.width == 0 || image.height == 0 ||
        image.pixels.size() != size_t(image.width) * image.height)
        return ERR_INVALIDDATA;
    TexturePtr t;
    if (Result r = device->CreateTexture(image.width, image.height, 0, Format::A8R8G8B8, pool, &t)) return r;
    const SurfacePtr& s = t->Level0();
    // Copied by rows because the pitch can exceed width x 4: an unlockable surface 1024 wide has
    // rows 4160 bytes apart, not 4096.
    for (u32 y = 0; y < image.height; ++y)
        std::memcpy(s->Bits() + size_t(y) * s->Pitch(), &image.pixels[size_t(y) * image.width],
                    size_t(image.width) * 4);
    if (info) *info = ImageInfo{image.width, image.height};
    *out = t;
    return RESULT_OK;
}

}  // namespace host::gpu
