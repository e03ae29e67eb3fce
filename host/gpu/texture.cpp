/*
 * Hands callers shared ownership of level 0.
 */
#include "host/gpu/texture.h"

namespace host::gpu {

// Success drops the reference `*out` held before.
Result Texture::GetSurface(SurfacePtr* out) const {
    if (!out) return ERR_INVALIDCALL;
    *out = level0_;
    return RESULT_OK;
}

}  // namespace host::gpu
