#include "host/sys/sjis.h"

#include <gtest/gtest.h>

using namespace host::sys;

namespace {

TEST(SysSjisTest, ConvertsBothWays) {
    struct Case {
        const char* sjis;
        const char* utf8;
    } cases[] = {
        {"plain\\path/", "plain\\path/"},
        {"\x95\x5c", "\xe8\xa1\xa8"},                                          // 表
        {"\x83\x51\x81\x5b\x83\x80", "\xe3\x82\xb2\xe3\x83\xbc\xe3\x83\xa0"},  // ゲーム
        {"a\xb1z", "a\xef\xbd\xb1z"},                                          // half-width ｱ
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.utf8, SjisToUtf8(c.sjis)) << c.sjis;
        EXPECT_EQ(c.sjis, Utf8ToSjis(c.utf8)) << c.utf8;
    }
    EXPECT_EQ("", SjisToUtf8(nullptr));
}

TEST(SysSjisTest, InvalidInputBecomesQuestionMarks) {
    EXPECT_EQ("a?", SjisToUtf8("a\x95"));  // lead byte cut off at the end
    EXPECT_EQ("?b", SjisToUtf8("\xa0"
                               "b"));  // not a character of the code page
    EXPECT_EQ("?x", Utf8ToSjis("\xff"
                               "x"));                  // not UTF-8
    EXPECT_EQ("?.", Utf8ToSjis("\xf0\x9f\x98\x80."));  // no CP932 form: one mark for the whole character
    EXPECT_EQ("\x95\x5c?", Utf8ToSjis("\xe8\xa1\xa8\xe3\x82"));
}

TEST(SysSjisTest, LeadBytes) {
    EXPECT_TRUE(IsSjisLead(0x81));
    EXPECT_TRUE(IsSjisLead(0x9F));
    EXPECT_TRUE(IsSjisLead(0xE0));
    EXPECT_TRUE(IsSjisLead(0xFC));
    EXPECT_FALSE(IsSjisLead(0x80));
    EXPECT_FALSE(IsSjisLead(0xA0));
    EXPECT_FALSE(IsSjisLead(0xB1));
    EXPECT_FALSE(IsSjisLead(0xFD));
    EXPECT_FALSE(IsSjisLead('\\'));
}

}  // namespace
