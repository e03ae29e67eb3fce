// Loads arbitrary bytes through the texture loader, as a loose file of each
// kind it knows (GRP, also at an offset inside an archive, and the image
// files), then runs the pixel work that reads the loaded sizes back.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/graphics/texture.h"
#include "host/gpu/headless.h"
#include "host/sys/backend.h"
#include "host/sys/file.h"
#include "host/sys/headless.h"
#include "tests/support/gpu_setup.h"
#include "tests/support/resource_refs.h"

namespace {

const char* const kNames[] = {"f.grp", "f.pac", "f.bmp", "f.tga", "f.dds", "f.png", "f.jpg"};

host::gpu::DevicePtr& Device() {
    static host::gpu::DevicePtr device = [] {
        host::UseHeadless();
        // Small textures keep a header's claimed size from costing much memory.
        host::gpu::headless::SetMaxTextureSize(1024);
        return testsupport::MakeGpuDevice(16, 16);
    }();
    return device;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    host::gpu::Device* device = Device().get();
    if (!device) std::abort();
    const u32 kind = data[0] % std::size(kNames);
    const u32 offset = kind == 1 ? data[1] % 8 : 0;
    const std::string path = std::string(host::sys::headless::Root()) + "/" + kNames[kind];
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    std::fwrite(data + 2, 1, size - 2, f);
    std::fclose(f);

    Texture t;
    const ResourceRef ref = testsupport::EntryRef(kNames[kind], offset, size - 2 - std::min<size_t>(offset, size - 2));
    if (!t.LoadFile(device, ref, 1)) {
        if (t.texture || t.imageWidth || t.imageHeight) std::abort();
        return 0;
    }
    if (t.imageWidth > t.textureWidth || t.imageHeight > t.textureHeight) std::abort();
    t.BuildHitMask(data[1]);
    t.HitTest(int(t.imageWidth) - 1, int(t.imageHeight) - 1, 0, 0);
    u32* copy = nullptr;
    if (t.CopyPixels(&copy)) std::free(copy);
    t.DilateAlpha(kDilateOutline, 1 + data[1] % 3);
    t.ApplyColourEffect(COLOUR_NEGATIVE);
    return 0;
}
