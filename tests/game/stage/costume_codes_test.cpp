#include "game/stage/costume_codes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(CostumeCodesTest, ParsesPositionLengthAndAtMostTenCodes) {
    struct Case {
        const char* value;
        u16 position, length;
        u32 count;
        const char* last;
    } cases[] = {
        {"3,2", 3, 2, 0, nullptr},  // two fields: no codes
        {"3,2,", 3, 2, 1, ""},
        {"1,3,a01,b02", 1, 3, 2, "b02"},
        {"0,1,1,2,3,4,5,6,7,8,9,10,11,12", 0, 1, 10, "10"},
        {"2,7,toolongcode", 2, 7, 1, "toolong"},
    };
    for (const Case& c : cases) {
        CostumeCodes costume;
        costume.Parse(c.value);
        EXPECT_EQ(costume.position, c.position) << c.value;
        EXPECT_EQ(costume.length, c.length) << c.value;
        ASSERT_EQ(costume.count, c.count) << c.value;
        if (c.last) {
            EXPECT_STREQ(costume.codes[c.count - 1], c.last) << c.value;
        }
    }
}

TEST(CostumeCodesTest, AppliesACodeOnlyInsideTheNameAndTheTable) {
    CostumeCodes costume;
    costume.Parse("4,2,aa,b,cccc");
    struct Case {
        const char* name;
        u32 k;
        int changed;
        const char* result;
    } cases[] = {
        {"chr_01_x", 1, 1, "chr_aa_x"},   {"Chr_01_x", 3, 1, "Chr_cc_x"},  // a longer code is cut to the length
        {"chr_01_x", 2, 0, "chr_01_x"},                                    // a shorter one does not fit
        {"chr_01", 1, 1, "chr_aa"},                                        // the replaced bytes end the name exactly
        {"chr_0", 1, 0, "chr_0"},                                          // they would run past its end
        {"chr_01_x", 4, 0, "chr_01_x"},                                    // beyond the codes read
        {"chr_01_x", 200, 0, "chr_01_x"}, {"chr_01_x", 0, 0, "chr_01_x"},  // costume 0: the picture as it is
        {"bg_01_xx", 1, 0, "bg_01_xx"},                                    // not a character picture
    };
    for (const Case& c : cases) {
        char name[32];
        std::strcpy(name, c.name);
        EXPECT_EQ(ApplyCostumeCode(costume, c.k, name, sizeof name), c.changed) << c.name << " " << c.k;
        EXPECT_STREQ(name, c.result) << c.name << " " << c.k;
    }
}

TEST(CostumeCodesTest, AHugeLengthNeverWritesPastTheName) {
    CostumeCodes costume;
    costume.Parse("65535,65535,zz");
    char name[8] = "chr_01";
    EXPECT_EQ(ApplyCostumeCode(costume, 1, name, sizeof name), 0);
    EXPECT_STREQ(name, "chr_01");
    // An unterminated buffer is left alone.
    char raw[4] = {'c', 'x', 'y', 'z'};
    costume.Parse("0,1,q");
    EXPECT_EQ(ApplyCostumeCode(costume, 1, raw, sizeof raw), 0);
    EXPECT_EQ(raw[0], 'c');
}

}  // namespace
