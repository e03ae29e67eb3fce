#include "engine/resources/grp_file.h"

#include "engine/resources/grp_decoder.h"
#include "host/sys/backend.h"
#include "host/sys/file.h"
#include "host/sys/headless.h"
#include "tests/support/grp_encoder.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdio>
#include <string>

namespace {

using testsupport::Bytes;

class GrpFile : public testing::Test {
protected:
    void SetUp() override { host::UseHeadless(); }

    void WriteFile(const char* name, const Bytes& bytes) {
        const std::string path = std::string(host::sys::headless::Root()) + "/" + name;
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
        std::fclose(f);
    }
};

TEST_F(GrpFile, ReadsAnArchiveRegionOrALooseFile) {
    const testsupport::GrpSource source = testsupport::MakeTestPicture(12, 10, 4, true);
    const Bytes picture = testsupport::EncodeGrp(source, GRP_HUFFMAN_LZ);
    // The picture between two other entries, as in a pac archive.
    Bytes archive(100 + picture.size() + 50, 0xCD);
    std::fill_n(archive.begin(), 100, u8(0xAB));
    std::copy(picture.begin(), picture.end(), archive.begin() + 100);
    WriteFile("DATA.PAC", archive);
    WriteFile("chara.grp", picture);

    std::vector<u8> bytes;
    ASSERT_EQ(ReadGrpBytes("data.pac", 100, i64(picture.size()), &bytes), 1);
    EXPECT_EQ(bytes, picture);
    GrpImage image;
    ASSERT_EQ(DecodeGrpImage(bytes.data(), bytes.size(), 0, &image), 1);
    EXPECT_EQ(image.pixels, source.pixels);

    ASSERT_EQ(ReadGrpBytes("CHARA.GRP", 0, -1, &bytes), 1);
    EXPECT_EQ(bytes, picture);
}

TEST_F(GrpFile, RefusesRegionsThatAreNotThere) {
    WriteFile("small.grp", Bytes(40, 1));
    std::vector<u8> bytes;
    EXPECT_EQ(ReadGrpBytes("small.grp", 10, 31, &bytes), 0);
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(ReadGrpBytes("small.grp", 41, -1, &bytes), 0);
    EXPECT_EQ(ReadGrpBytes("small.grp", -1, 4, &bytes), 0);
    EXPECT_EQ(ReadGrpBytes("small.grp", 0, i64(kGrpMaxFileBytes) + 1, &bytes), 0);
    EXPECT_EQ(ReadGrpBytes("missing.grp", 0, -1, &bytes), 0);
    ASSERT_EQ(ReadGrpBytes("small.grp", 10, 30, &bytes), 1);
    EXPECT_EQ(bytes.size(), 30u);
}

}  // namespace
