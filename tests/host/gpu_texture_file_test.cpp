/*
 * Writes image files through the host file layer and loads them back as textures on a headless
 * device. A good bitmap must keep its size and pixels, while an absent file and an undecodable one
 * must give different errors and no texture.
 */
#include "host/gpu/image_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "host/sys/backend.h"
#include "host/sys/file.h"
#include "tests/support/gpu_setup.h"
#include "tests/support/image_writer.h"

using namespace host::gpu;

namespace {

// A failed open returns from this helper only; the calling test is marked failed but runs on.
void Put(const char* name, const std::string& bytes) {
    FILE* f = host::sys::OpenFile(name, "wb");
    ASSERT_TRUE(f);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

TEST(GpuTextureFile, FileBecomesATextureOfItsExactSize) {
    host::UseHeadless();
    DevicePtr d = testsupport::MakeGpuDevice(8, 8);
    ASSERT_TRUE(d);
    // Neither side is a power of two, and a 24-bit row takes 37 * 3 = 111 bytes, padded to 112 in
    // the file.
    testsupport::TestImage img = testsupport::PatternImage(37, 5, false);
    Put("pic.bmp", testsupport::WriteBmp(img, testsupport::BmpKind::Rgb24));

    TexturePtr t;
    ImageInfo info;
    // The file was written as pic.bmp, so this load also needs a lookup that ignores case.
    ASSERT_EQ(RESULT_OK, CreateTextureFromFile(d.get(), "PIC.BMP", Pool::Managed, &t, &info));
    EXPECT_EQ(37u, info.width);
    EXPECT_EQ(5u, info.height);
    SurfaceDesc desc;
    t->GetDesc(&desc);
    EXPECT_EQ(Format::A8R8G8B8, desc.format);
    EXPECT_EQ(37u, desc.width);  // not rounded to a power of two
    EXPECT_EQ(5u, desc.height);
    EXPECT_EQ(Pool::Managed, desc.pool);
    // Rgb24 stores no alpha, so exact equality needs an opaque source pattern.
    EXPECT_EQ(img.pixels, testsupport::ReadSurfacePixels(*t->Level0()));

    // t still holds the first texture here, so the null check below shows that a failed load
    // clears it.
    EXPECT_EQ(ERR_NOTFOUND, CreateTextureFromFile(d.get(), "missing.png", Pool::Managed, &t, nullptr));
    EXPECT_FALSE(t);
    Put("junk.png", "not a picture at all");
    EXPECT_EQ(ERR_INVALIDDATA, CreateTextureFromFile(d.get(), "junk.png", Pool::Managed, &t, nullptr));
    EXPECT_FALSE(t);
}

}  // namespace
