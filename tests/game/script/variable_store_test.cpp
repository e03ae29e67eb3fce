/*
 * Checks the script variables from their cleared state to the bytes they are saved as. A variable
 * is addressed by bank and index, and Get, Set, Compare and Calc share the same bounds, with a
 * literal bank whose index is its own value. The names loaded from the "_var" text tie pictures
 * and scenes to flags in the cgv and hsc banks, so LoadNameLists has to run before a name can be
 * marked as seen. Read-text bits are kept apart from the banks, in chunks made on demand. The game
 * and system ranges finally lay all of this out at fixed byte offsets, which the save tests pin
 * down.
 */
#include "game/script/variable_store.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "host/sys/backend.h"
#include "host/sys/file.h"
#include "host/sys/headless.h"

namespace {

class VariableStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The headless host supplies the root folder under which WriteVarText writes and
        // LoadNameLists finds its text.
        host::UseHeadless();
        store = std::make_unique<VariableStore>();
    }

    // A loose "_var" text in the script folder.
    void WriteVarText(const std::string& text) {
        const std::string folder = std::string(host::sys::headless::Root()) + "/script";
        std::filesystem::create_directories(folder);
        // Binary mode keeps the line ends as given on each platform. The stream is a temporary, so
        // the file is closed by the end of the statement and can be read straight away.
        std::ofstream(folder + "/_var.txt", std::ios::binary) << text;
    }

    std::unique_ptr<VariableStore> store;
};

TEST_F(VariableStoreTest, ClearedAtConstruction) {
    EXPECT_EQ(store->Get(VAR_SYS, SYS_TEST_GRAPHIC), 1);
    // Tries the first and last index of each bank, and relies on the bank numbers running without
    // a gap from VAR_TMP to VAR_CGV.
    for (i32 bank = VAR_TMP; bank <= VAR_CGV; ++bank)
        for (i32 i : {0, static_cast<i32>(VariableStore::BankSize(bank)) - 1}) {
            // This one variable starts at 1 and is checked on its own above.
            if (!(bank == VAR_SYS && i == SYS_TEST_GRAPHIC)) {
                EXPECT_EQ(store->Get(bank, i), 0) << bank << "/" << i;
            }
        }
    // Dirties a variable and a read-text bit, so that Clear has something to undo. Clear also
    // brings the test graphic setting back to 1, not to 0.
    store->Set(VAR_STA, 3, 9);
    store->SetTextRead(1, 1);
    store->Clear();
    EXPECT_EQ(store->Get(VAR_STA, 3), 0);
    EXPECT_EQ(store->IsTextRead(1, 1), 0);
    EXPECT_EQ(store->Get(VAR_SYS, SYS_TEST_GRAPHIC), 1);
}

// The pairs sit on both sides of the bank ends: 256 variables in tmp, sta and sys, 100 in map,
// 2000 in hsc and cgv. Bank numbers 8 and -1 belong to no bank.
TEST_F(VariableStoreTest, GetAndSetBounds) {
    struct Case {
        i32 bank, index;
        bool inside;
    } cases[] = {
        {VAR_TMP, 255, true},   {VAR_TMP, 256, false}, {VAR_GLO, 0, true},    {VAR_MAP, 99, true},
        {VAR_MAP, 100, false},  {VAR_STA, 255, true},  {VAR_SYS, 256, false}, {VAR_HSC, 1999, true},
        {VAR_HSC, 2000, false}, {VAR_CGV, 1999, true}, {VAR_CGV, -1, false},  {8, 0, false},
        {-1, 0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(store->Set(c.bank, c.index, 7), c.inside ? 1 : 0) << c.bank << "/" << c.index;
        // Outside a bank Get gives -1, which no stored variable can be mistaken for, because
        // values are held to 0..255.
        EXPECT_EQ(store->Get(c.bank, c.index), c.inside ? 7 : -1) << c.bank << "/" << c.index;
    }
    // A literal is the index itself, above 255 or not, and cannot be written.
    EXPECT_EQ(store->Get(VAR_LITERAL, 300), 300);
    EXPECT_EQ(store->Get(VAR_LITERAL, 65535), 65535);
    EXPECT_EQ(store->Set(VAR_LITERAL, 1, 1), 0);
    // Values are clamped.
    store->Set(VAR_TMP, 1, -5);
    EXPECT_EQ(store->Get(VAR_TMP, 1), 0);
    store->Set(VAR_TMP, 1, 1000);
    EXPECT_EQ(store->Get(VAR_TMP, 1), 255);
}

// With 5 in tmp and 9 in glo, each operator is tried where it holds or fails. Literals are
// compared unclamped, so 5 < 300 holds.
TEST_F(VariableStoreTest, CompareTable) {
    store->Set(VAR_TMP, 0, 5);
    store->Set(VAR_GLO, 0, 9);
    struct Case {
        i32 op, bank1, index1, bank2, index2;
        // 0 also stands for a comparison that cannot be made. The last case shows the difference:
        // were the -1 of the missing variable compared, 5 != -1 would hold, yet the answer is 0.
        int holds;
    } cases[] = {
        {CMP_EQ, VAR_TMP, 0, VAR_LITERAL, 5, 1},
        {CMP_EQ, VAR_TMP, 0, VAR_GLO, 0, 0},
        {CMP_NE, VAR_TMP, 0, VAR_GLO, 0, 1},
        {CMP_GT, VAR_GLO, 0, VAR_TMP, 0, 1},
        {CMP_GT, VAR_TMP, 0, VAR_LITERAL, 5, 0},
        {CMP_LT, VAR_TMP, 0, VAR_LITERAL, 300, 1},
        {CMP_GE, VAR_TMP, 0, VAR_LITERAL, 5, 1},
        {CMP_LE, VAR_TMP, 0, VAR_LITERAL, 4, 0},
        {6, VAR_TMP, 0, VAR_TMP, 0, 0},           // unknown operator
        {CMP_EQ, VAR_LITERAL, 5, VAR_TMP, 0, 0},  // a literal on the left
        {CMP_EQ, VAR_TMP, 256, VAR_LITERAL, 0, 0},
        {CMP_NE, VAR_TMP, 0, VAR_MAP, 100, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(store->Compare(c.op, c.bank1, c.index1, c.bank2, c.index2), c.holds)
            << c.op << " " << c.bank1 << "/" << c.index1 << " " << c.bank2 << "/" << c.index2;
}

// The target is both left operand and destination, and the result is clamped to 0..255: 200 + 100
// stores 255, 3 - 10 stores 0. Dividing by zero, or taking the remainder, stores 0 and still
// counts as done. The unknown operator 6 also returns 1 but leaves the 42 as it was.
TEST_F(VariableStoreTest, CalcTable) {
    struct Case {
        i32 op;
        i32 left, right;  // left in "$tmp" 0, right a literal
        int ok;
        i32 result;
    } cases[] = {
        {CALC_ASSIGN, 5, 300, 1, 255},     {CALC_ADD, 200, 100, 1, 255},
        {CALC_SUB, 3, 10, 1, 0},           {CALC_MUL, 20, 20, 1, 255},
        {CALC_MUL, 3, 4, 1, 12},           {CALC_DIV, 10, 3, 1, 3},
        {CALC_DIV, 10, 0, 1, 0},           {CALC_MOD, 10, 3, 1, 1},
        {CALC_MOD, 10, 0, 1, 0},           {6, 42, 1, 1, 42},
        {CALC_ADD, 1, 2147483647, 1, 255}, {CALC_MUL, 255, 2147483647, 1, 255},
    };
    // The cases with 2147483647 go past the 32-bit range: 1 + 2147483647 must end at 255, not wrap
    // to a negative number and be clamped to 0.
    for (const Case& c : cases) {
        store->Set(VAR_TMP, 0, c.left);
        EXPECT_EQ(store->Calc(c.op, VAR_TMP, 0, VAR_LITERAL, c.right), c.ok) << c.op << " " << c.left << " " << c.right;
        EXPECT_EQ(store->Get(VAR_TMP, 0), c.result) << c.op << " " << c.left << " " << c.right;
    }
    // Refused: nothing is written.
    store->Set(VAR_TMP, 0, 8);
    // Three reasons to refuse: a literal as target, a source index past its bank, and a negative
    // literal.
    EXPECT_EQ(store->Calc(CALC_ASSIGN, VAR_LITERAL, 0, VAR_LITERAL, 1), 0);
    EXPECT_EQ(store->Calc(CALC_ASSIGN, VAR_TMP, 0, VAR_TMP, 256), 0);
    EXPECT_EQ(store->Calc(CALC_ASSIGN, VAR_TMP, 0, VAR_LITERAL, -1), 0);
    EXPECT_EQ(store->Get(VAR_TMP, 0), 8);
    // Between banks.
    store->Set(VAR_GLO, 3, 4);
    // The 8 that survived the refusals plus the 4 in glo gives 12.
    EXPECT_EQ(store->Calc(CALC_ADD, VAR_TMP, 0, VAR_GLO, 3), 1);
    EXPECT_EQ(store->Get(VAR_TMP, 0), 12);
}

TEST_F(VariableStoreTest, ResetBanksModes) {
    // Fills with 2 because a reset writes 0 or 1, so an untouched bank can be told from a reset
    // one.
    auto fill = [&] {
        std::memset(store->tmp, 2, sizeof store->tmp);
        std::memset(store->glo, 2, sizeof store->glo);
        std::memset(store->map, 2, sizeof store->map);
        std::memset(store->sta, 2, sizeof store->sta);
    };
    // Mode 0 zeroes tmp, mode 1 sets map to 1, and mode 2 zeroes tmp, glo and map. Other modes,
    // negative ones too, change nothing, and the sta bank survives them all.
    struct Case {
        int mode;
        int tmp, glo, map;
    } cases[] = {{0, 0, 2, 2}, {1, 2, 2, 1}, {2, 0, 0, 0}, {3, 2, 2, 2}, {-1, 2, 2, 2}};
    for (const Case& c : cases) {
        // Refilled for each case, or the banks reset by the case before would still show.
        fill();
        store->ResetBanks(c.mode);
        EXPECT_EQ(store->tmp[255], c.tmp) << c.mode;
        EXPECT_EQ(store->glo[0], c.glo) << c.mode;
        EXPECT_EQ(store->map[99], c.map) << c.mode;
        EXPECT_EQ(store->sta[0], 2) << c.mode;
    }
}

// Slot 0 is caption1 and slot 1 is caption2; other slots are refused. A caption keeps up to 63
// bytes, which leaves one for the terminator.
TEST_F(VariableStoreTest, CaptionsAreCutWithoutSplittingACharacter) {
    EXPECT_EQ(store->SetCaption(0, "first"), 1);
    EXPECT_EQ(store->SetCaption(1, "second"), 1);
    EXPECT_EQ(store->SetCaption(2, "none"), 0);
    EXPECT_STREQ(store->caption1, "first");
    EXPECT_STREQ(store->caption2, "second");

    const std::string ascii(100, 'a');
    store->SetCaption(0, ascii.c_str());
    EXPECT_EQ(std::string(store->caption1), std::string(63, 'a'));
    // 62 plain bytes then a two-byte character that would need bytes 63 and 64.
    const std::string mixed = std::string(62, 'a') + "\x82\xa0" + "b";
    store->SetCaption(1, mixed.c_str());
    // Cut at 63 bytes the text would end in the lone lead byte 0x82, so the cut moves back to 62.
    EXPECT_EQ(std::string(store->caption2), std::string(62, 'a'));
}

// Each script has 4096 bits, or 512 bytes, lowest bit first. Record 9 of script 3 is therefore bit
// 1 of byte 3 * 512 + 1, which reads 0x02.
TEST_F(VariableStoreTest, ReadTextBits) {
    EXPECT_EQ(store->SetTextRead(3, 9), 1);
    std::vector<u8> range(kSystemRangeSize);
    ASSERT_EQ(store->WriteSystemRange(range.data(), range.size()), 1);
    // The bits follow the sta and sys banks (256 bytes each) and the hsc and cgv banks (2000
    // each), so they start at 4512.
    const size_t bits = 2 * 256 + 2 * 2000;
    EXPECT_EQ(range[bits + 3 * 512 + 1], 0x02);
    EXPECT_EQ(store->IsTextRead(3, 9), 1);
    EXPECT_EQ(store->IsTextRead(3, 8), 0);
    EXPECT_EQ(store->IsTextRead(3, 10), 0);

    EXPECT_EQ(store->SetTextRead(1999, 4095), 1);
    EXPECT_EQ(store->IsTextRead(1999, 4095), 1);
    // The last bit of all: record 4095 of script 1999 is bit 7 of the final byte.
    EXPECT_EQ(store->readText.Byte(kReadTextBytes - 1), 0x80);
}

TEST_F(VariableStoreTest, ReadTextBitsOutsideTheAreaAreRefused) {
    // Neighbouring bits and the name lists behind the area must stay untouched.
    for (auto [id, record] : {std::pair<u32, u32>{2000, 0}, {65535, 100}, {0, 4096}, {1999, 4096}, {0, 0xFFFFFFFF}}) {
        // Both numbers need their own check. Script 0 with record 4096 would otherwise land on
        // record 0 of script 1, still inside the area.
        EXPECT_EQ(store->SetTextRead(id, record), 0) << id << "/" << record;
        EXPECT_EQ(store->IsTextRead(id, record), 0) << id << "/" << record;
    }
    // Neither a refused write nor a refused query makes a chunk.
    EXPECT_EQ(store->readText.ChunksMade(), 0u);
    EXPECT_EQ(store->hcgList.Count(), 0);
}

// A name has exactly seven characters: "$", a bank in lower case and three places for the index.
// "$tmp12" is too short and "$tmp0120" too long, and an index past its bank, as in "$map100", also
// gives -1. Letters among the digits are not refused, though: "$tmp01x" and "$tmpabc" give the 0
// of a variable, not -1.
TEST_F(VariableStoreTest, VariableByName) {
    store->Set(VAR_SYS, 0, 1);
    store->Set(VAR_TMP, 12, 34);
    store->Set(VAR_CGV, 999, 5);
    store->Set(VAR_MAP, 99, 6);
    struct Case {
        const char* name;
        i32 value;
    } cases[] = {
        {"$sys000", 1},  {"$tmp012", 34}, {"$cgv999", 5},   {"$map099", 6},  {"$map100", -1},
        {"$SYS000", -1}, {"$tmp12", -1},  {"$tmp0120", -1}, {"tmp0012", -1}, {"$foo000", -1},
        {"$tmp-01", -1}, {"$tmp01x", 0},  {"$tmpabc", 0},   {"", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(store->GetVariableByName(c.name), c.value) << c.name;
    EXPECT_EQ(store->GetVariableByName(nullptr), -1);
}

// A name's place in its list is the index of its flag: "ev_01" comes first under [HCG] and owns
// cgv[0], "scene_b" comes second under [HSC] and owns hsc[1].
TEST_F(VariableStoreTest, NameListsIgnoreCase) {
    WriteVarText("[HCG]\nev_01\nEV_02\nev_03\n[HSC]\nscene_a\nscene_b\n");
    ASSERT_EQ(store->LoadNameLists(), 1);
    EXPECT_EQ(store->hcgList.Count(), 3);
    EXPECT_EQ(store->hscList.Count(), 2);

    EXPECT_EQ(store->SetCgSeen("EV_01"), 1);
    EXPECT_EQ(store->cgv[0], 1);
    EXPECT_EQ(store->IsCgSeen("ev_01"), 1);
    EXPECT_EQ(store->IsCgSeen("ev_02"), 0);
    EXPECT_EQ(store->SetCgSeen("ev_99"), 0);
    EXPECT_EQ(store->IsCgSeen("ev_99"), 0);
    // One of three names seen, with the fraction dropped: 33. Two of three make 66, not 67.
    EXPECT_EQ(store->GetCgPercent(), 33);
    EXPECT_EQ(store->SetCgSeen("ev_02"), 1);
    EXPECT_EQ(store->GetCgPercent(), 66);
    EXPECT_EQ(store->ClearCgSeen("ev_01"), 1);
    EXPECT_EQ(store->GetCgPercent(), 33);
    // Flags beyond the listed names do not count.
    store->cgv[5] = 1;
    EXPECT_EQ(store->GetCgPercent(), 33);

    EXPECT_EQ(store->SetSceneSeen("Scene_B"), 1);
    EXPECT_EQ(store->hsc[1], 1);
    EXPECT_EQ(store->IsSceneSeen("scene_b"), 1);
    EXPECT_EQ(store->ClearSceneSeen("scene_b"), 1);
    EXPECT_EQ(store->IsSceneSeen("scene_b"), 0);
    // Scenes are looked up in their own list, and "ev_01" stands in the picture list.
    EXPECT_EQ(store->SetSceneSeen("ev_01"), 0);

    store->SetAllSeen();
    EXPECT_EQ(store->GetCgPercent(), 100);
    // Setting and clearing everything covers the whole bank up to index 1999, not just the two
    // listed scenes.
    EXPECT_EQ(store->hsc[1999], 1);
    store->ClearAllSeen();
    EXPECT_EQ(store->GetCgPercent(), 0);
    EXPECT_EQ(store->cgv[1999], 0);

    store->FreeNameLists();
    EXPECT_EQ(store->SetCgSeen("ev_01"), 0);
    // With the lists gone there is nothing to divide by, and the percent is 0.
    EXPECT_EQ(store->GetCgPercent(), 0);
}

TEST_F(VariableStoreTest, MissingListsStayEmpty) {
    // A missing text is no error: the call returns 1 and the lists stay empty. The same goes for a
    // text that lacks one of the two sections.
    EXPECT_EQ(store->LoadNameLists(), 1);
    EXPECT_EQ(store->hcgList.Count(), 0);
    EXPECT_EQ(store->GetCgPercent(), 0);
    WriteVarText("[HSC]\nonly\n");
    EXPECT_EQ(store->LoadNameLists(), 1);
    EXPECT_EQ(store->hcgList.Count(), 0);
    EXPECT_EQ(store->SetSceneSeen("only"), 1);
}

// Lists more names than the 2000 flags of the bank. Index 1999 is the last with a flag; later
// names are in the list but can be neither marked nor seen.
TEST_F(VariableStoreTest, NamesPastTheFlagBankHaveNoFlag) {
    std::string text = "[HCG]\n";
    for (int i = 0; i < 2005; ++i) text += "cg" + std::to_string(i) + "\n";
    WriteVarText(text);
    store->LoadNameLists();
    ASSERT_GT(store->hcgList.Count(), 2000);
    EXPECT_EQ(store->SetCgSeen("cg1999"), 1);
    EXPECT_EQ(store->SetCgSeen("cg2000"), 0);
    EXPECT_EQ(store->IsCgSeen("cg2004"), 0);
    // The percent looks at the 2000 flags only, not at the read-text bits behind them.
    for (size_t i = 0; i < 16; ++i) store->readText.SetBits(i, 0xFF);
    // One flag of 2000 is 0.05 percent, which is cut to 0.
    EXPECT_EQ(store->GetCgPercent(), 0);
    store->SetAllSeen();
    // Names without a flag do not count in the total. 2000 seen out of 2005 would stop at 99.
    EXPECT_EQ(store->GetCgPercent(), 100);
}

// The game range holds the time (16 bytes), two captions of 64, then tmp, glo and map. The system
// range holds sta, sys, hsc, cgv and the read-text bits. The variables set here sit at the ends of
// their banks, so a shifted or resized part shows up.
TEST_F(VariableStoreTest, SaveRanges) {
    store->saveTime = {2024, 5, 3, 17, 12, 30, 45, 999};
    store->SetCaption(0, "cap one");
    store->Set(VAR_TMP, 0, 1);
    store->Set(VAR_GLO, 255, 2);
    store->Set(VAR_MAP, 99, 3);
    store->Set(VAR_STA, 0, 4);
    store->Set(VAR_SYS, 255, 5);
    store->Set(VAR_HSC, 0, 6);
    store->Set(VAR_CGV, 1999, 7);
    store->SetTextRead(0, 0);

    std::vector<u8> game(kGameRangeSize), system(kSystemRangeSize);
    ASSERT_EQ(store->WriteGameRange(game.data(), game.size()), 1);
    ASSERT_EQ(store->WriteSystemRange(system.data(), system.size()), 1);
    // The time is eight 16-bit numbers, low byte first: the year at byte 0, the milliseconds at
    // byte 14.
    EXPECT_EQ(game[0] | (game[1] << 8), 2024);
    EXPECT_EQ(game[14] | (game[15] << 8), 999);
    // Eight bytes, so the terminator after the seven characters is compared too.
    EXPECT_EQ(std::memcmp(&game[16], "cap one", 8), 0);
    EXPECT_EQ(game[16 + 128], 1);
    EXPECT_EQ(game[16 + 128 + 256 + 255], 2);
    EXPECT_EQ(game[kGameRangeSize - 1], 3);
    EXPECT_EQ(system[0], 4);
    EXPECT_EQ(system[511], 5);
    EXPECT_EQ(system[512], 6);
    EXPECT_EQ(system[512 + 4000 - 1], 7);
    EXPECT_EQ(system[4512], 1);

    // A caption filling its field comes back terminated.
    std::memset(&game[16], 'c', kCaptionSize);
    // One whose last two-byte character the terminator would halve loses it whole.
    std::memset(&game[16 + kCaptionSize], 'd', kCaptionSize - 2);
    // The character fills bytes 62 and 63 of the second caption. A terminator on byte 63 would
    // leave 0x82 alone, so 62 bytes remain.
    game[16 + 2 * kCaptionSize - 2] = 0x82;
    game[16 + 2 * kCaptionSize - 1] = 0xA0;
    // A new store, so whatever it returns below can only have come from the bytes.
    auto owner = std::make_unique<VariableStore>();
    VariableStore& other = *owner;
    ASSERT_EQ(other.ReadGameRange(game.data(), game.size()), 1);
    ASSERT_EQ(other.ReadSystemRange(system.data(), system.size()), 1);
    EXPECT_EQ(other.saveTime.second, 45);
    EXPECT_EQ(std::strlen(other.caption1), kCaptionSize - 1);
    EXPECT_EQ(std::string(other.caption2), std::string(kCaptionSize - 2, 'd'));
    EXPECT_EQ(other.Get(VAR_MAP, 99), 3);
    EXPECT_EQ(other.Get(VAR_CGV, 1999), 7);
    EXPECT_EQ(other.IsTextRead(0, 0), 1);

    // A buffer one byte short is refused, for reading and writing alike.
    EXPECT_EQ(other.ReadGameRange(game.data(), game.size() - 1), 0);
    EXPECT_EQ(other.ReadSystemRange(system.data(), system.size() - 1), 0);
    EXPECT_EQ(other.WriteGameRange(game.data(), game.size() - 1), 0);
}

// The read-text bits take storage only where a bit is set, through reads of
// the system range too; a range read over bits already set clears them.
TEST_F(VariableStoreTest, ReadTextBitsTakeStorageWhereSet) {
    // A chunk covers 4096 bytes, the bits of eight scripts. Scripts 7 and 8 lie on either side of
    // the first border: 7 * 512 + 511 = 4095 and 8 * 512 = 4096.
    EXPECT_EQ(store->readText.ChunksMade(), 0u);
    ASSERT_EQ(store->SetTextRead(7, 4095), 1);  // the last byte of the first chunk
    ASSERT_EQ(store->SetTextRead(8, 0), 1);     // the first byte of the second
    ASSERT_EQ(store->SetTextRead(1999, 0), 1);
    EXPECT_EQ(store->readText.ChunksMade(), 3u);
    std::vector<u8> system(kSystemRangeSize);
    ASSERT_EQ(store->WriteSystemRange(system.data(), system.size()), 1);
    const size_t bits = 2 * 256 + 2 * 2000;
    EXPECT_EQ(system[bits + 4095], 0x80);
    EXPECT_EQ(system[bits + 4096], 0x01);
    EXPECT_EQ(system[bits + 1999 * 512], 0x01);

    auto other = std::make_unique<VariableStore>();
    // Byte 100 * 512 = 51200 lies in a chunk the saved bits do not use, so reading has to clear
    // this bit rather than just skip the empty part.
    ASSERT_EQ(other->SetTextRead(100, 5), 1);
    ASSERT_EQ(other->ReadSystemRange(system.data(), system.size()), 1);
    for (auto [id, record, read] :
         {std::tuple<u32, u32, int>{7, 4095, 1}, {8, 0, 1}, {1999, 0, 1}, {7, 4094, 0}, {100, 5, 0}, {1000, 0, 0}})
        EXPECT_EQ(other->IsTextRead(id, record), read) << id << "/" << record;
    EXPECT_EQ(other->readText.ChunksMade(), 4u);  // the chunk of script 100 stays, cleared
    store->Clear();
    EXPECT_EQ(store->readText.ChunksMade(), 0u);
}

}  // namespace
