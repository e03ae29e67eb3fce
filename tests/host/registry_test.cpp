/*
 * Checks how a registry key is read from a text file of name=type:value lines. Tests of key lookup
 * write a file below the headless registry root and call Open with a backslash path; tests of
 * parsing hand the text straight to LoadText and need no file. Both paths end in the same typed
 * reads, whose result says whether a value of that name and type was found.
 */
#include "host/sys/registry.h"

#include "host/sys/backend.h"
#include "host/sys/headless.h"
#include "tests/support/update_tree.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace host::sys;

namespace {

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override { host::UseHeadless(); }
    void WriteKey(const std::string& relative, const std::string& text) {
        testsupport::WriteNativeFile(headless::RegistryRoot() + "/" + relative, text);
    }
};

TEST_F(RegistryTest, OpensKeyFileIgnoringCaseAndReadsBothTypes) {
    // The stored path differs from the opened one in case and carries the extension, which the
    // subkey leaves out. Line ends are mixed on purpose: a CR left on the Dir line would show up
    // in the string compared below.
    WriteKey("Software/Halvern/orvanto.TXT",
             "# written by the installer\r\n"
             "Dir = sz:/home/me/Games/Orvanto\r\n"
             "\r\n"
             "; old value\n"
             "InstType=dword:0x10\n"
             "Count=DWORD: 42 \n"
             "Spaced=sz: keeps its spaces \n");
    RegistryKey key;
    ASSERT_TRUE(key.Open("SOFTWARE\\HALVERN\\Orvanto"));
    char text[64];
    u32 number = 0;
    ASSERT_TRUE(key.ReadString("dir", text, sizeof text));
    EXPECT_STREQ("/home/me/Games/Orvanto", text);
    ASSERT_TRUE(key.ReadString("Spaced", text, sizeof text));
    // Text after "sz:" is kept to the byte, while the number in "DWORD: 42 " is read despite the
    // spaces around it.
    EXPECT_STREQ(" keeps its spaces ", text);
    ASSERT_TRUE(key.ReadDword("INSTTYPE", &number));
    EXPECT_EQ(16u, number);
    ASSERT_TRUE(key.ReadDword("Count", &number));
    EXPECT_EQ(42u, number);
    // A value of the other type reads as missing.
    EXPECT_FALSE(key.ReadDword("Dir", &number));
    EXPECT_FALSE(key.ReadString("InstType", text, sizeof text));
}

TEST_F(RegistryTest, MissingOrEscapingKeysDoNotOpen) {
    WriteKey("SOFTWARE/HALVERN/Orvanto.txt", "Dir=sz:/x\n");
    // This file is really there, so "SOFTWARE\..\outside" has to fail because of its ".." step and
    // not for want of a file.
    WriteKey("outside.txt", "Dir=sz:/x\n");
    const char* cases[] = {"SOFTWARE\\HALVERN\\Other",
                           "SOFTWARE\\HALVERN",
                           "SOFTWARE\\HALVERN\\Orvanto\\Sub",
                           "SOFTWARE\\..\\outside",
                           "SOFTWARE\\HALVERN\\\\Orvanto",
                           "",
                           "."};
    for (const char* subkey : cases) {
        RegistryKey key;
        EXPECT_FALSE(key.Open(subkey)) << subkey;
        EXPECT_FALSE(key.IsOpen()) << subkey;
    }
}

TEST_F(RegistryTest, LinesThatDoNotParseLeaveTheirValueMissing) {
    RegistryKey key;
    const std::string text =
        "Good=dword:7\n"
        "NoEquals dword:1\n"
        "=sz:nameless\n"
        "Unknown=qword:1\n"
        "Big=dword:4294967296\n"
        "Max=dword:4294967295\n"
        "Negative=dword:-1\n"
        "Junk=dword:12x\n"
        "Empty=dword:\n"
        "HexOnly=dword:0x\n"
        "Good=dword:8\n"
        "EmptyText=sz:\n";
    ASSERT_TRUE(key.LoadText(text.data(), text.size()));
    u32 number = 0;
    EXPECT_TRUE(key.ReadDword("Good", &number));
    EXPECT_EQ(7u, number) << "the first of repeated names counts";
    EXPECT_TRUE(key.ReadDword("Max", &number));
    EXPECT_EQ(0xFFFFFFFFu, number);
    for (const char* name : {"NoEquals", "Unknown", "Big", "Negative", "Junk", "Empty", "HexOnly"}) {
        // Reset before each read, so that a failed read that still stored something is noticed.
        // "Big" is 2^32, one more than a u32 holds, and must fail instead of wrapping to 0.
        number = 123;
        EXPECT_FALSE(key.ReadDword(name, &number)) << name;
        EXPECT_EQ(123u, number) << name;
    }
    // Filled beforehand, so the empty value passes only if the read writes a terminator.
    char buf[4] = "abc";
    EXPECT_TRUE(key.ReadString("EmptyText", buf, sizeof buf));
    EXPECT_STREQ("", buf);
}

TEST_F(RegistryTest, StringMustFitWithItsTerminator) {
    RegistryKey key;
    const std::string text = "Dir=sz:abcd\n";
    ASSERT_TRUE(key.LoadText(text.data(), text.size()));
    char buf[8];
    std::memset(buf, 'x', sizeof buf);
    // "abcd" takes 5 bytes with its terminator: 4 is one short, 5 fits exactly.
    EXPECT_FALSE(key.ReadString("Dir", buf, 4));
    EXPECT_EQ('x', buf[0]) << "nothing is written on failure";
    EXPECT_TRUE(key.ReadString("Dir", buf, 5));
    EXPECT_STREQ("abcd", buf);
}

TEST_F(RegistryTest, Utf8TextIsHandedOutInShiftJis) {
    RegistryKey key;
    // "ゲーム" in the file, Shift-JIS for the program; a byte-order mark is skipped.
    const std::string text =
        "\xEF\xBB\xBF"
        "Dir=sz:/home/\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0\n";
    ASSERT_TRUE(key.LoadText(text.data(), text.size()));
    char buf[64];
    // The three characters shrink from 9 bytes to 6. Were the byte-order mark taken as part of the
    // first name, "Dir" would not be found.
    ASSERT_TRUE(key.ReadString("Dir", buf, sizeof buf));
    EXPECT_STREQ("/home/\x83\x51\x81\x5b\x83\x80", buf);
}

TEST_F(RegistryTest, CloseIsRepeatableAndForgetsValues) {
    RegistryKey key;
    const std::string text = "InstType=dword:1\n";
    ASSERT_TRUE(key.LoadText(text.data(), text.size()));
    key.Close();
    key.Close();
    u32 number = 0;
    EXPECT_FALSE(key.IsOpen());
    EXPECT_FALSE(key.ReadDword("InstType", &number));
}

TEST_F(RegistryTest, OversizedKeyFileIsRefusedWhole) {
    // The valid line comes first and puts the file 17 bytes over the limit, so reading only up to
    // the limit would still yield InstType; Open must fail instead.
    WriteKey("SOFTWARE/HALVERN/Orvanto.txt", "InstType=dword:1\n" + std::string(kRegistryFileMax, '#'));
    RegistryKey key;
    EXPECT_FALSE(key.Open("SOFTWARE\\HALVERN\\Orvanto"));
}

}  // namespace
