/*
 * Writes files through AtomicFileWriter into the headless root, a real folder on disk, then reads
 * them back with plain streams and lists the names left there. A write runs through Open, Write as
 * often as needed, and Commit. The bytes gather in a temporary beside the target, which takes the
 * target's place only at Commit, so a write that fails or is dropped leaves the old file as it
 * was. Faults are set for a target and a step through the headless backend and stay until they are
 * changed. The listings are compared as whole sets, so a temporary left behind fails a test.
 */
#include "host/sys/atomic_writer.h"

#include "host/sys/backend.h"
#include "host/sys/debug.h"
#include "host/sys/file.h"
#include "host/sys/headless.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

using namespace host::sys;
using headless::WriteStep;
namespace fs = std::filesystem;

namespace {

class AtomicWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::UseHeadless();
        root_ = headless::Root();
    }
    std::string Native(const std::string& rel) const { return root_ + "/" + rel; }
    // Put and Get go round the writer and its name lookup. They need the exact spelling on disk,
    // which lets a test see which name a write ended up under.
    void Put(const std::string& rel, const std::string& bytes) const {
        std::ofstream(Native(rel), std::ios::binary) << bytes;
    }
    std::string Get(const std::string& rel) const {
        std::ifstream f(Native(rel), std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    // Every name in the root, links and folders included.
    std::set<std::string> Names() const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(root_)) names.insert(e.path().filename().string());
        return names;
    }
    // Stops at the first failed step; the writer is then destroyed without a commit, which drops
    // its temporary. With no bytes the loop is skipped, and Open and Commit alone have to produce
    // an empty file.
    static bool WriteAll(const char* path, const std::string& bytes, size_t piece) {
        AtomicFileWriter w;
        if (!w.Open(path)) return false;
        for (size_t at = 0; at < bytes.size(); at += piece)
            if (!w.Write(bytes.data() + at, std::min(piece, bytes.size() - at))) return false;
        return w.Commit();
    }
    std::string root_;
};

std::string Pattern(size_t size) {
    std::string s(size, '\0');
    // The i / 977 term shifts the sequence, which would otherwise repeat every 256 bytes and could
    // hide a lost or swapped block.
    for (size_t i = 0; i < size; ++i) s[i] = char((i * 131 + i / 977) & 0xFF);
    return s;
}

TEST_F(AtomicWriterTest, ReplacesTheTargetWithEveryByte) {
    for (size_t size : {size_t(0), size_t(1), size_t(65536), size_t(200 * 1024 + 7)}) {
        SCOPED_TRACE(size);
        // The old file is longer than each new one, so a tail left from it would show.
        Put("Slot.dat", std::string(300 * 1024, 'o'));
        ASSERT_TRUE(WriteAll("SLOT.DAT", Pattern(size), 1000));
        EXPECT_EQ(Pattern(size), Get("Slot.dat")) << "the existing file, found ignoring case";
        EXPECT_EQ(std::set<std::string>{"Slot.dat"}, Names());
    }
    ASSERT_TRUE(WriteAll("new.dat", "fresh", 2));
    EXPECT_EQ("fresh", Get("new.dat"));
}

TEST_F(AtomicWriterTest, AnyFailedStepKeepsTheOldFileAndLeavesNoTemporary) {
    for (WriteStep step : {WriteStep::Create, WriteStep::Write, WriteStep::Sync, WriteStep::Rename}) {
        SCOPED_TRACE(int(step));
        Put("slot.dat", "old");
        headless::ClearDebugLog();
        // The fault is named in another case than the write below, so it has to be matched
        // ignoring case.
        headless::FailAtomicWrite("SLOT.dat", step);
        EXPECT_FALSE(WriteAll("slot.dat", Pattern(100 * 1024), 4096));
        EXPECT_EQ("old", Get("slot.dat"));
        EXPECT_EQ(std::set<std::string>{"slot.dat"}, Names());
        EXPECT_NE(std::string(headless::DebugLog()).find("slot.dat"), std::string::npos) << "the failure is reported";
        // Other targets are not touched by the fault.
        EXPECT_TRUE(WriteAll("other.dat", "x", 1));
        // Removed so that the next pass again expects slot.dat alone.
        ASSERT_EQ(0, unlink(Native("other.dat").c_str()));
    }
    headless::FailAtomicWrite("", WriteStep::None);
    EXPECT_TRUE(WriteAll("slot.dat", "new", 1));
    EXPECT_EQ("new", Get("slot.dat"));
}

TEST_F(AtomicWriterTest, AFailedWriteFailsEveryLaterStep) {
    Put("slot.dat", "old");
    AtomicFileWriter w;
    ASSERT_TRUE(w.Open("slot.dat"));
    headless::FailAtomicWrite("slot.dat", WriteStep::Write);
    EXPECT_FALSE(w.Write(Pattern(70000).data(), 70000));  // fills the buffer, so it is written out
    // With the fault cleared, the failures below can only come from the writer remembering the
    // earlier one.
    headless::FailAtomicWrite("", WriteStep::None);
    EXPECT_FALSE(w.Write("x", 1));
    EXPECT_FALSE(w.Commit());
    EXPECT_EQ("old", Get("slot.dat"));
    // The writer is still alive here, so the failed calls themselves removed the temporary, not
    // its destructor.
    EXPECT_EQ(std::set<std::string>{"slot.dat"}, Names());
}

TEST_F(AtomicWriterTest, UncommittedWritesAreAbandoned) {
    Put("slot.dat", "old");
    {
        AtomicFileWriter w;
        ASSERT_TRUE(w.Open("slot.dat"));
        ASSERT_TRUE(w.Write("new", 3));
        EXPECT_EQ(2u, Names().size()) << "the temporary is beside the target";
    }
    EXPECT_EQ("old", Get("slot.dat"));
    EXPECT_EQ(std::set<std::string>{"slot.dat"}, Names());

    AtomicFileWriter w;
    ASSERT_TRUE(w.Open("slot.dat"));
    // Abandon removes the temporary at once and closes the writer, so a later Commit has nothing
    // to put in place and fails.
    w.Abandon();
    EXPECT_FALSE(w.IsOpen());
    EXPECT_FALSE(w.Commit());
    EXPECT_EQ(std::set<std::string>{"slot.dat"}, Names());
}

TEST_F(AtomicWriterTest, TemporariesOfAKilledRunAreRemovedByTheNextWrite) {
    Put("slot.dat", "old");
    Put("slot.dat.tmp-4f2a", "left by a crash");
    Put("SLOT.DAT.tmp-x", "also");
    Put("slot.dat.tmpx", "not a temporary");
    Put("other.dat.tmp-1", "another target's");
    ASSERT_EQ(0, mkdir(Native("slot.dat.tmp-folder").c_str(), 0777));
    ASSERT_TRUE(WriteAll("slot.dat", "new", 3));
    EXPECT_EQ("new", Get("slot.dat"));
    // A leftover is recognised by the target's name in any case followed by ".tmp-". The name
    // without the dash, the other target's temporary and the folder stay.
    EXPECT_EQ((std::set<std::string>{"slot.dat", "slot.dat.tmpx", "other.dat.tmp-1", "slot.dat.tmp-folder"}), Names());
}

TEST_F(AtomicWriterTest, LinksAtTheTemporarysNameAreNotFollowed) {
    // Headless temporaries are numbered from 1: the first two names are taken by
    // links, one to a file that must stay, one to a name that must not appear.
    Put("victim", "precious");
    ASSERT_EQ(0, symlink(Native("victim").c_str(), Native("slot.dat.tmp-1").c_str()));
    // This link points to nothing: opening it for creation and following it would make the file
    // "created".
    ASSERT_EQ(0, symlink(Native("created").c_str(), Native("slot.dat.tmp-2").c_str()));
    Put("slot.dat", "old");
    ASSERT_TRUE(WriteAll("slot.dat", "new", 3));
    EXPECT_EQ("precious", Get("victim"));
    // The status is taken without following links, so even a dangling link of that name would be
    // noticed.
    EXPECT_FALSE(fs::exists(fs::symlink_status(Native("created"))));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(Native("slot.dat"))));
    EXPECT_EQ("new", Get("slot.dat"));
    EXPECT_EQ((std::set<std::string>{"slot.dat", "victim"}), Names()) << "the links were left by someone else";
}

TEST_F(AtomicWriterTest, TargetsThatCannotBeWritten) {
    // The backslash counts as a folder separator, so this fails for want of the folder.
    EXPECT_FALSE(WriteAll("no_such_folder\\slot.dat", "x", 1));
    EXPECT_FALSE(WriteAll("", "x", 1));
    AtomicFileWriter w;
    EXPECT_FALSE(w.Open(nullptr));
    EXPECT_FALSE(w.Write("x", 1));

    ASSERT_EQ(0, mkdir(Native("slot.dat").c_str(), 0777));
    Put("slot.dat/inside", "i");
    EXPECT_FALSE(WriteAll("slot.dat", "x", 1));
    EXPECT_EQ("i", Get("slot.dat/inside"));
    EXPECT_EQ(std::set<std::string>{"slot.dat"}, Names());
}

TEST_F(AtomicWriterTest, TheNewFileTakesTheModeGiven) {
    Put("tool", "old");
    // A read-only target can still be replaced, since a rename needs write permission on the
    // folder, not on the file.
    ASSERT_EQ(0, chmod(Native("tool").c_str(), 0444));
    AtomicFileWriter w;
    ASSERT_TRUE(w.Open("tool"));
    ASSERT_TRUE(w.Write("new", 3));
    // Set before Commit, so the file has its mode when it takes the target's name.
    ASSERT_TRUE(w.SetMode(0754));
    ASSERT_TRUE(w.Commit());
    struct stat st;
    ASSERT_EQ(0, stat(Native("tool").c_str(), &st));
    EXPECT_EQ(0754u, st.st_mode & 0777);
    EXPECT_EQ("new", Get("tool"));
}

}  // namespace
