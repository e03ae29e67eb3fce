/*
 * Checks how an archive's index is parsed and searched, first on byte strings held in memory and
 * then on archives written to a test game folder. The in-memory tests build an archive, in some
 * cases damage single header or entry fields, hand it to Parse and compare what Find and Lookup
 * report. The PacFiles tests go through PacFindEntry and PacIndexCache, where the state of the
 * disk matters. The cache answers from what it last read until Recheck is called, so the
 * replacement test rewrites a file, calls Recheck and only then asks again.
 */
#include "engine/resources/pac_index.h"

#include "host/sys/backend.h"
#include "host/sys/headless.h"
#include "tests/support/game_folder.h"
#include "tests/support/pac_writer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace {

using testsupport::BuildPac;
using testsupport::PacDataBase;

// Writes v with its least significant byte first, the order the index keeps its numbers in:
// 0x10000 becomes 00 00 01 00. Four bytes from at must already exist, because the string is not
// grown.
void SetU32(std::string* s, size_t at, u32 v) {
    for (int i = 0; i < 4; ++i) (*s)[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// The whole archive is already in memory, so its length serves for both size arguments.
int Parse(PacIndex* index, const std::string& bytes) {
    return index->Parse(reinterpret_cast<const u8*>(bytes.data()), bytes.size(), bytes.size());
}

TEST(PacIndex, FindsEntriesByNameIgnoringCase) {
    const std::string pac = BuildPac({{"START", "abc"}, {"Next", "de"}, {"start", "shadowed"}}, 8);
    PacIndex index;
    ASSERT_EQ(Parse(&index, pac), 1);
    u32 offset = 0, size = 0;
    ASSERT_EQ(index.Find("start", &offset, &size), 1);
    // Offsets come back counted from the start of the archive, not from its data area, which is
    // why they can go straight into substr.
    EXPECT_EQ(offset, PacDataBase(3, 8)) << "the first entry of a name wins";
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(pac.substr(offset, size), "abc");
    ASSERT_EQ(index.Find("NEXT", &offset, &size), 1);
    EXPECT_EQ(pac.substr(offset, size), "de");
    EXPECT_EQ(index.Find("star", &offset, &size), 0) << "a prefix of a name is not that name";
    EXPECT_EQ(index.Find("starts", &offset, &size), 0);
    EXPECT_EQ(index.Find("", &offset, &size), 0);
}

TEST(PacIndex, NameFillingItsWholeField) {
    // A name of exactly L bytes has no terminator; the bytes after it are the offset.
    const std::string pac = BuildPac({{"abcd", "1"}, {"abc", "2"}}, 4);
    PacIndex index;
    ASSERT_EQ(Parse(&index, pac), 1);
    u32 offset = 0, size = 0;
    ASSERT_EQ(index.Find("ABCD", &offset, &size), 1);
    EXPECT_EQ(pac.substr(offset, size), "1");
    ASSERT_EQ(index.Find("abc", &offset, &size), 1);
    EXPECT_EQ(pac.substr(offset, size), "2");
    // Five bytes cannot match a four-byte field, even though the first four agree with the entry.
    EXPECT_EQ(index.Find("abcd\x01", &offset, &size), 0);
}

TEST(PacIndex, MalformedIndexes) {
    const std::string good = BuildPac({{"a", "xxxx"}, {"b", "yy"}}, 8);
    // The header takes seven bytes: a two-byte count, the name length at 2 and the data base at 3.
    // An entry here is an eight-byte name, a four-byte offset and a four-byte size, so the second
    // one starts at 7 + 16 = 23.
    const size_t entry0 = 7, entry1 = 7 + 16;

    struct Case {
        const char* what;
        std::string bytes;
        int parsed;
        bool findA;
        bool findB;
    };
    std::string zeroLength = good;
    zeroLength[2] = 0;
    std::string countPastEnd = good;
    // The count becomes 65535, and that many 16-byte entries need about a megabyte of index.
    countPastEnd[0] = static_cast<char>(0xFF);
    countPastEnd[1] = static_cast<char>(0xFF);
    std::string sizePastEnd = good;
    // The range check must not add in 32 bits: for data starting at 39, 39 + 0xFFFFFFF0 would wrap
    // to 23 and look like a valid end.
    SetU32(&sizePastEnd, entry0 + 8 + 4, 0xFFFFFFF0u);
    std::string offsetPastEnd = good;
    SetU32(&offsetPastEnd, entry1 + 8, 1000);
    std::string basePastEnd = good;
    // Wrapping matters here too: with b's data four bytes into the data area, 0xFFFFFFFF + 4 would
    // wrap to 3, well inside the archive.
    SetU32(&basePastEnd, 3, 0xFFFFFFFFu);
    std::string dataCutShort = good.substr(0, good.size() - 1);  // b's last byte missing

    // Damage to the count or name length, or a cut within header or index, makes Parse refuse the
    // archive, and then nothing is found. A bad range in one entry hides only that entry, and
    // Parse still returns 1. The cut at entry1 + 3 = 26 falls inside the second entry's name.
    Case cases[] = {
        {"intact", good, 1, true, true},
        {"name length 0", zeroLength, 0, false, false},
        {"count past the end", countPastEnd, 0, false, false},
        {"size past the end", sizePastEnd, 1, false, true},
        {"offset past the end", offsetPastEnd, 1, true, false},
        {"data base past the end", basePastEnd, 1, false, false},
        {"data cut short", dataCutShort, 1, true, false},
        {"header cut short", good.substr(0, 6), 0, false, false},
        {"index cut short", good.substr(0, entry1 + 3), 0, false, false},
        {"empty", std::string(), 0, false, false},
    };
    for (const Case& c : cases) {
        PacIndex index;
        EXPECT_EQ(Parse(&index, c.bytes), c.parsed) << c.what;
        u32 offset = 0, size = 0;
        EXPECT_EQ(index.Find("a", &offset, &size) == 1, c.findA) << c.what;
        EXPECT_EQ(index.Find("b", &offset, &size) == 1, c.findB) << c.what;
        if (index.Find("b", &offset, &size)) {
            // The sum is taken in 64 bits so that a wrapped range cannot pass for a valid one.
            EXPECT_LE(static_cast<u64>(offset) + size, c.bytes.size()) << c.what;
        }
    }
}

TEST(PacIndex, BrokenFirstEntryStillHidesItsNamesakes) {
    // The first entry of a name decides the lookup; one whose bytes lie past the end
    // of the archive is not found, and does not let a later entry of that name through.
    std::string pac = BuildPac({{"Start", "bad"}, {"START", "later"}}, 8);
    // Only the first entry's size field, at 7 + 8 + 4 = 19, is changed; 65536 bytes are far more
    // than the archive holds.
    SetU32(&pac, 7 + 8 + 4, 0x10000);
    PacIndex index;
    ASSERT_EQ(Parse(&index, pac), 1);
    u32 offset = 0, size = 0;
    EXPECT_EQ(index.Find("start", &offset, &size), 0);
    // Looked up, it is there, marked as not readable.
    PacEntry entry{1, 1, true};
    ASSERT_EQ(index.Lookup("START", &entry), 1);
    // The entry went in as readable with size 1, so both values checked here must have been
    // written by Lookup.
    EXPECT_FALSE(entry.readable);
    EXPECT_EQ(entry.size, 0u);
    EXPECT_EQ(index.Lookup("other", &entry), 0);
}

TEST(PacIndex, EmptyArchiveIsValid) {
    PacIndex index;
    EXPECT_EQ(Parse(&index, BuildPac({})), 1);
    EXPECT_EQ(index.EntryCount(), 0u);
}

class PacFiles : public ::testing::Test {
protected:
    void SetUp() override { host::UseHeadless(); }
    testsupport::GameFolder game;
};

TEST_F(PacFiles, FindEntryReadsTheArchive) {
    ASSERT_TRUE(game.WritePac("Data.PAC", {{"one", "1"}, {"two", "22"}}));
    u32 offset = 0, size = 0;
    // Written as Data.PAC and asked for as data.pac: file names ignore case just as entry names
    // do.
    ASSERT_EQ(PacFindEntry("data.pac", "TWO", &offset, &size), 1);
    EXPECT_EQ(game.ReadFile("Data.PAC").substr(offset, size), "22");
    EXPECT_EQ(PacFindEntry("data.pac", "three", &offset, &size), 0);
    EXPECT_EQ(PacFindEntry("none.pac", "one", &offset, &size), 0);
    EXPECT_EQ(PacFindEntry("", "one", &offset, &size), 0);
    EXPECT_EQ(PacFindEntry("data.pac", nullptr, &offset, &size), 0);
}

TEST_F(PacFiles, CacheSeesReplacedAndRemovedArchivesAfterARecheck) {
    PacIndexCache cache;
    u32 offset = 0, size = 0;
    ASSERT_TRUE(game.WritePac("srp.pac", {{"a", "old"}}));
    ASSERT_EQ(cache.Find("srp.pac", "a", &offset, &size), 1);
    EXPECT_EQ(size, 3u);

    // A replacement of another size.
    ASSERT_TRUE(game.WritePac("srp.pac", {{"b", "x"}, {"a", "newer"}}));
    cache.Recheck();
    ASSERT_EQ(cache.Find("srp.pac", "a", &offset, &size), 1);
    EXPECT_EQ(game.ReadFile("srp.pac").substr(offset, size), "newer");
    EXPECT_EQ(cache.Find("srp.pac", "b", &offset, &size), 1);

    // The same size with another modification time is a different archive too.
    ASSERT_TRUE(game.WritePac("srp.pac", {{"c", "x"}, {"a", "other"}}));
    // Both versions hold one and five bytes under one-letter names, so their sizes are equal.
    // Moving the time forward makes the difference certain even if both writes got the same
    // timestamp.
    std::filesystem::last_write_time(
        game.NativePath("srp.pac"),
        std::filesystem::last_write_time(game.NativePath("srp.pac")) + std::chrono::seconds(5));
    cache.Recheck();
    EXPECT_EQ(cache.Find("srp.pac", "b", &offset, &size), 0);
    ASSERT_EQ(cache.Find("srp.pac", "c", &offset, &size), 1);

    // Rewritten in place with the same size, likely within the same timestamp tick:
    // a file that changed that lately is read again at every recheck.
    ASSERT_TRUE(game.WritePac("srp.pac", {{"d", "x"}, {"a", "again"}}));
    cache.Recheck();
    EXPECT_EQ(cache.Find("srp.pac", "c", &offset, &size), 0);
    ASSERT_EQ(cache.Find("srp.pac", "a", &offset, &size), 1);
    EXPECT_EQ(game.ReadFile("srp.pac").substr(offset, size), "again");

    game.Remove("srp.pac");
    cache.Recheck();
    EXPECT_EQ(cache.Find("srp.pac", "a", &offset, &size), 0);
    // A missing archive is not written off for good: once the file is back, the next recheck
    // brings it in.
    ASSERT_TRUE(game.WritePac("srp.pac", {{"a", "back"}}));
    cache.Recheck();
    EXPECT_EQ(cache.Find("srp.pac", "a", &offset, &size), 1);
}

TEST_F(PacFiles, CacheLooksAtEachArchiveOncePerRecheck) {
    ASSERT_TRUE(game.WritePac("srp.pac", {{"a", "1"}, {"b", "2"}}));
    ASSERT_TRUE(game.AddFile("broken.pac", "\x01"));  // too short for a header
    PacIndexCache cache;
    const char* archives[] = {"srp.pac", "missing.pac", "broken.pac"};
    // This first pass settles a good, a missing and an unusable archive before counting starts.
    // The outputs may be null when only the answer matters.
    for (const char* archive : archives) cache.Find(archive, "a", nullptr, nullptr);

    const u64 before = host::sys::headless::FileCalls();
    // Three rounds over three archives and three names make 27 lookups, hits and misses alike. If
    // failures were not remembered, the missing and broken archives would cost file calls here.
    for (int i = 0; i < 3; ++i)
        for (const char* archive : archives) {
            cache.Find(archive, "a", nullptr, nullptr);
            cache.Find(archive, "b", nullptr, nullptr);
            cache.Find(archive, "none", nullptr, nullptr);
        }
    EXPECT_EQ(host::sys::headless::FileCalls(), before);

    cache.Recheck();
    u32 offset = 0, size = 0;
    EXPECT_EQ(cache.Find("srp.pac", "b", &offset, &size), 1);
    EXPECT_GT(host::sys::headless::FileCalls(), before);
}

TEST_F(PacFiles, CacheRefusesMalformedArchives) {
    std::string bad = BuildPac({{"a", "x"}});
    bad[2] = 0;
    ASSERT_TRUE(game.AddFile("bad.pac", bad));
    PacIndexCache cache;
    u32 offset = 0, size = 0;
    EXPECT_EQ(cache.Find("bad.pac", "a", &offset, &size), 0);
    // Asked again, the cache must give the same refusal from memory as on the first look.
    EXPECT_EQ(cache.Find("bad.pac", "a", &offset, &size), 0);
    ASSERT_TRUE(game.AddFolder("folder.pac"));
    EXPECT_EQ(cache.Find("folder.pac", "a", &offset, &size), 0);
}

}  // namespace
