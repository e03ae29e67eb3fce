// Stands in for creating a texture straight from an image file (BMP, TGA, DDS,
// PNG, JPEG): the file is decoded by image_decode.h, always to A8R8G8B8 at the
// file's exact size, and copied into a one-level texture of that size.
#pragma once
#include "host/gpu/device.h"
#include "host/gpu/texture.h"
#include "host/gpu/types.h"

namespace host::gpu {

struct ImageInfo {
    u32 width = 0, height = 0;
};

// Reads the file (Shift-JIS path), decodes it and makes an A8R8G8B8 texture of
// exactly its size in the pool; `info` (may be null) receives the size.
// ERR_NOTFOUND for a missing file, ERR_INVALIDDATA for one that cannot be
// decoded, or the texture creation's error.
Result CreateTextureFromFile(Device* device, const char* path, Pool pool, TexturePtr* out, ImageInfo* info);

}  // namespace host::gpu
