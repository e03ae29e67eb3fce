/*
 * Checks that ReadGrpBytes gives back the same picture bytes from a region inside an archive as
 * from a whole loose file, and that it refuses a request larger than the opened region. The
 * fixture switches to the headless host before a test body runs, so WriteFile can put real files
 * under the headless root and FileReader can open them by name.
 */
#include "engine/resources/grp_file.h"

#include "engine/resources/grp_decoder.h"
#include "host/sys/backend.h"
#include "host/sys/file.h"
#include "host/sys/file_reader.h"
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

    // A failed ASSERT here returns from this helper only, so the test body goes on with the file
    // missing or incomplete.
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
    // The filler differs on each side, 0xAB before and 0xCD after, so a read that starts early or
    // ends late cannot equal the picture.
    std::fill_n(archive.begin(), 100, u8(0xAB));
    std::copy(picture.begin(), picture.end(), archive.begin() + 100);
    WriteFile("DATA.PAC", archive);
    WriteFile("chara.grp", picture);

    host::sys::FileReader reader;
    ASSERT_TRUE(reader.Open("data.pac", 100, picture.size()));
    std::vector<u8> bytes;
    ASSERT_EQ(ReadGrpBytes(&reader, picture.size(), &bytes), 1);
    EXPECT_EQ(bytes, picture);
    GrpImage image;
    ASSERT_EQ(DecodeGrpImage(bytes.data(), bytes.size(), 0, &image), 1);
    EXPECT_EQ(image.pixels, source.pixels);

    // The same reader and vector are used again: the second read must replace the earlier bytes,
    // not append to them.
    ASSERT_TRUE(reader.Open("CHARA.GRP"));
    ASSERT_EQ(ReadGrpBytes(&reader, reader.Size(), &bytes), 1);
    EXPECT_EQ(bytes, picture);
}

TEST_F(GrpFile, RefusesMoreThanTheRegionHolds) {
    Bytes file(40, 1);
    for (size_t i = 0; i < file.size(); ++i) file[i] = u8(i);
    WriteFile("small.grp", file);
    host::sys::FileReader reader;
    ASSERT_TRUE(reader.Open("small.grp", 10, 20));
    // Starts non-empty so that the check below proves a refused read clears the vector.
    std::vector<u8> bytes = {9};
    // The file goes on past the region, but those bytes are another entry's.
    EXPECT_EQ(ReadGrpBytes(&reader, 21, &bytes), 0);
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(ReadGrpBytes(&reader, kGrpMaxFileBytes + 1, &bytes), 0);
    EXPECT_EQ(ReadGrpBytes(nullptr, 4, &bytes), 0);
    // Each read starts at the region's start, wherever the reader stood.
    ASSERT_TRUE(reader.Seek(15));
    ASSERT_EQ(ReadGrpBytes(&reader, 20, &bytes), 1);
    EXPECT_EQ(bytes, Bytes(file.begin() + 10, file.begin() + 30));

    host::sys::FileReader closed;
    EXPECT_EQ(ReadGrpBytes(&closed, 0, &bytes), 0);
}

}  // namespace
