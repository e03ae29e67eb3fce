// The pixel work of a copy between surfaces of the default pool, for the
// device's frame record, which runs it at once or holds it back with the
// frame's draws. Internal to host/gpu.
#pragma once
#include "host/gpu/surface.h"
#include "host/gpu/types.h"

namespace host::gpu::detail {

// Copies `sr` of `src` into `dr` of `dst` with the point filter. Both
// rectangles lie inside their surfaces, both formats are colour formats, and
// the surfaces differ. Marks what draws of `dst` can rely on afterwards.
// With `clip`, only the pixels of `dr` inside it are written (the rest hold
// what the copy would write), and nothing is marked.
void StretchPixels(const Surface& src, const Rect& sr, Surface& dst, const Rect& dr, const Rect* clip = nullptr);

}  // namespace host::gpu::detail
