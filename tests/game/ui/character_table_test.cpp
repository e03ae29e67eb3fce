// The character table: what the configuration fills, how a voice finds its
// character, the switches and volumes it gives, its record in the system data,
// and the voice it lets speak.
#include "game/ui/character_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/game_system.h"
#include "host/sys/byte_codec.h"
#include "tests/support/headless_game.h"
#include "tests/support/sound_encoder.h"

namespace {

// The volume lines go before the header so that they do not fall into [CHARACTER]. The caller's
// lines come last and belong to that section.
std::string CharacterSection(const std::string& lines) {
    return std::string(testsupport::kFullSoundVolumes) + "[CHARACTER]\r\n" + lines;
}

// Joins the fields into one string such as "Aiko|ai|1|80", so a failed comparison shows the whole
// record at once.
std::string Describe(const CharacterRecord& r) {
    return std::string(r.name) + "|" + r.shortName + "|" + std::to_string(r.voiceOn) + "|" + std::to_string(r.volume);
}

// A line's number decides its record: with only CHR_PARAM_02 given, record 0 stays blank, switched
// on and at 100. A missing volume also means 100, and 0x32 is read as 50. The default record comes
// right after the last one that CHR_MAX counts.
TEST(CharacterTableTest, TheConfigurationFillsTheNamedRecordsAndTheDefaultFollows) {
    const std::string longName(40, 'N'), longShort(20, 's');
    struct Case {
        const char* what;
        std::string lines;
        u32 count;
        std::vector<std::string> records;  // from record 0, up to and including the default
    } cases[] = {
        {"three lines",
         "CHR_MAX=3\r\nCHR_PARAM_01=Aiko, ai, 80\r\nCHR_PARAM_02=Bunta,bu,0x32\r\nCHR_PARAM_03=Chika, ch, 0\r\n",
         3,
         {"Aiko|ai|1|80", "Bunta|bu|1|50", "Chika|ch|1|0", "||1|100"}},
        {"a line without its volume", "CHR_MAX=1\r\nCHR_PARAM_01=Aiko,ai\r\n", 1, {"Aiko|ai|1|100", "||1|100"}},
        {"a line left out", "CHR_MAX=2\r\nCHR_PARAM_02=Bunta,bu,70\r\n", 2, {"||1|100", "Bunta|bu|1|70", "||1|100"}},
        {"names cut to their fields",
         "CHR_MAX=1\r\nCHR_PARAM_01=" + longName + "," + longShort + ",90\r\n",
         1,
         {std::string(31, 'N') + "|" + std::string(15, 's') + "|1|90", "||1|100"}},
        {"no lines", "", 0, {"||1|100"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::HeadlessGame h(testsupport::SystemText("Title", "Brand", CharacterSection(c.lines)));
        // No load is called here: the table is already filled when the game hands it out.
        const CharacterTable& t = h.Game().characterTable;
        EXPECT_EQ(t.loaded, 1u);
        EXPECT_EQ(t.count, c.count);
        // The lookup count is one higher because it takes in the default record.
        EXPECT_EQ(t.lookupCount, c.count + 1);
        for (size_t i = 0; i < c.records.size(); ++i) EXPECT_EQ(Describe(t.records[i]), c.records[i]) << i;
        EXPECT_EQ(t.records[0].colour[0], 0xFFFFFFu);
        EXPECT_EQ(t.records[0].colour[1], 0xFFFFFFu);
    }
}

TEST(CharacterTableTest, FiftyNamedRecordsAtMostAndTheTableIsFilledOnce) {
    std::string lines = "CHR_MAX=60\r\n";
    for (int n = 1; n <= 60; ++n) {
        char line[64];
        std::snprintf(line, sizeof line, "CHR_PARAM_%02d=C%d,c%02d,%d\r\n", n, n, n, n);
        lines += line;
    }
    testsupport::HeadlessGame h(testsupport::SystemText("Title", "Brand", CharacterSection(lines)));
    GameSystem& game = h.Game();
    CharacterTable& t = game.characterTable;
    // Of the 60 lines only the first 50 are kept, so C50 is record 49 and the default takes record
    // 50, the last one.
    EXPECT_EQ(t.count, kCharacterNamedMax);
    EXPECT_EQ(t.lookupCount, kCharacterNamedMax + 1);
    EXPECT_EQ(Describe(t.records[49]), "C50|c50|1|50");
    EXPECT_EQ(Describe(t.records[50]), "||1|100");
    // The table is full and finished by now, so both adding to it and finishing it again are
    // refused.
    EXPECT_EQ(t.AddRecord("more,mo,1"), 0);
    EXPECT_EQ(t.Finish(), 0);
    // A marker: the configuration gave this record volume 1. The second load reports success but
    // must not fill the table again, so the 5 survives.
    t.records[0].volume = 5;
    EXPECT_EQ(game.LoadCharacterTable(), 1);
    EXPECT_EQ(t.records[0].volume, 5);
}

// A table of named records, filled as the configuration would.
void Fill(CharacterTable& t, const std::vector<const char*>& lines) {
    t.Reset();
    // Records take their indices from the order of these calls, and Finish must come last because
    // it places the default after them. A failed ASSERT leaves only this helper, so the calling
    // test would still run on.
    for (const char* line : lines) ASSERT_EQ(t.AddRecord(line), 1);
    ASSERT_EQ(t.Finish(), 1);
}

// Order decides, not length: "kan_0001" goes to "ka" at index 0 although "kan" fits better. ASCII
// case is ignored, but the second byte of a two-byte character is not folded, so "\x83l" differs
// from "\x83L". A voice shorter than the short name, such as "n" for "nm", does not match.
TEST(CharacterTableTest, AVoiceBelongsToTheFirstShortNameThatBeginsIt) {
    CharacterTable t;
    EXPECT_EQ(t.Find("ka_0001"), -1);  // nothing named yet
    Fill(t, {"Kaori,ka,10", "Kanna,kan,20", "Nami,nm,30", "", "Yuki,\x83\x86\x83L,40"});
    struct Case {
        const char* voice;
        int found;
    } cases[] = {
        {"kan_0001", 0}, {"KA_0001", 0},          {"NM_0001", 2},        {"nm", 2}, {"n", -1},
        {"zz_0001", -1}, {"\x83\x86\x83L_01", 4}, {"\x83\x86\x83l", -1}, {"", -1},  {nullptr, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.voice ? c.voice : "(null)");
        // The record left out (index 3, no short name) never takes a voice.
        EXPECT_EQ(t.Find(c.voice), c.found);
        // Five lines were added, the empty one included, so the default record is number 5.
        EXPECT_EQ(t.FindOrDefault(c.voice), c.found >= 0 ? c.found : 5);
    }
}

TEST(CharacterTableTest, SwitchesAndVolumesByIndexAndByName) {
    CharacterTable t;
    Fill(t, {"Aiko,ai,50", "Bunta,bu,0"});
    t.records[2].volume = 120;  // the default record
    // Two names and the default make a lookup count of 3. Any index from 3 up is answered from
    // record 50, which is why both 3 and 60 give 30 in the cases below.
    t.records[50].volume = 30;  // read past the lookup count
    ASSERT_EQ(t.SetVoiceByIndex(1, 0), 1);
    EXPECT_EQ(t.SetVoiceByIndex(-1, 0), 0);
    EXPECT_EQ(t.SetVolumeByIndex(-3, 0), 0);
    struct Case {
        int index;
        int on;
        float factor;  // 99 where left untouched
        int volume;
    } cases[] = {
        {-1, 0, 99.0f, 0}, {0, 1, 0.5f, 50}, {1, 0, 0.0f, 0}, {2, 1, 1.2f, 120}, {3, 1, 0.3f, 30}, {60, 1, 0.3f, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        float factor = 99.0f;
        // A negative index gives 0 and leaves the factor untouched, which the starting value of 99
        // reveals. The second call shows that the factor may be null.
        EXPECT_EQ(t.GetVoiceByIndex(c.index, &factor), c.on);
        EXPECT_FLOAT_EQ(factor, c.factor);
        EXPECT_EQ(t.GetVoiceByIndex(c.index, nullptr), c.on);
        EXPECT_EQ(t.GetVolumeByIndex(c.index), c.volume);
    }
    float factor = 0;
    EXPECT_EQ(t.GetVoiceByName("AI_01", &factor), 1);
    EXPECT_FLOAT_EQ(factor, 0.5f);
    EXPECT_EQ(t.GetVoiceByName("bu_01", &factor), 0);
    // No short name begins "zz_01", so the answer comes from the default record, set to 120 above.
    EXPECT_EQ(t.GetVoiceByName("zz_01", &factor), 1);
    EXPECT_FLOAT_EQ(factor, 1.2f);

    // Percent times a single-precision 0.01: 120 gives 1.1999999, so 4000 scales
    // to 4799.
    struct Scale {
        const char* voice;
        i32 millibel, offset, expected;
    } scales[] = {
        {"ai_01", -1000, 5000, -3000}, {"ai_01", 0, 0, 0},         {"ai_01", -2001, 0, -1000},
        {"bu_01", 0, 5000, -10000},    {"bu_01", -500, 0, -10000}, {"zz_01", -1000, 5000, -201},
    };
    for (const Scale& s : scales) {
        SCOPED_TRACE(std::string(s.voice) + " " + std::to_string(s.millibel));
        // The offset is added, the sum is scaled and cut toward zero, and the offset is taken off
        // again: (-1000 + 5000) x 0.5 - 5000 = -3000. With no offset, -2001 x 0.5 is cut to -1000.
        // For "bu_01", switched off and at volume 0, the result is -10000 whatever goes in.
        EXPECT_EQ(t.ScaleVolume(s.voice, s.millibel, s.offset), s.expected);
    }
}

u32 U32At(const std::vector<u8>& bytes, size_t at) {
    host::sys::ByteReader in(bytes.data(), bytes.size());
    in.Seek(at);
    return in.U32();
}

// The layout is fixed: 8 bytes in front, then 64 for each record, with the name at 0, the short
// name at 32, the second colour at 52, the switch at 56 and the volume at 60. After 51 records the
// counts follow, at 8 + 51 x 64 = 3272. Moving a field would break system data that is already
// stored.
TEST(CharacterTableTest, TheSystemDataRecordRoundTrips) {
    CharacterTable t;
    Fill(t, {"Aiko,ai,50", "Bunta,bu,0"});
    t.SetVoiceByIndex(1, 0);
    t.records[1].colour[1] = 0x123456;
    std::vector<u8> bytes(kCharacterTableSize);
    ASSERT_EQ(t.Write(bytes.data(), bytes.size()), 1);
    EXPECT_EQ(U32At(bytes, 0), 0u);
    EXPECT_EQ(U32At(bytes, 4), 1u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + 8 + 64)), "Bunta");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + 8 + 64 + 32)), "bu");
    EXPECT_EQ(U32At(bytes, 8 + 64 + 52), 0x123456u);
    EXPECT_EQ(U32At(bytes, 8 + 64 + 56), 0u);
    EXPECT_EQ(U32At(bytes, 8 + 60), 50u);
    EXPECT_EQ(U32At(bytes, 3272), 2u);
    EXPECT_EQ(U32At(bytes, 3276), 3u);

    CharacterTable back;
    ASSERT_EQ(back.Read(bytes.data(), bytes.size()), 1);
    EXPECT_EQ(back.loaded, 1u);
    EXPECT_EQ(back.count, 2u);
    EXPECT_EQ(back.lookupCount, 3u);
    // The comparison covers all the records, also those past the lookup count.
    for (int i = 0; i < kCharacterRecordCount; ++i) {
        EXPECT_EQ(Describe(back.records[i]), Describe(t.records[i])) << i;
        EXPECT_EQ(back.records[i].colour[1], t.records[i].colour[1]) << i;
    }
    std::vector<u8> again(kCharacterTableSize);
    ASSERT_EQ(back.Write(again.data(), again.size()), 1);
    // Writing the copy again gives the same bytes, so nothing in the record is lost on the way
    // through.
    EXPECT_EQ(again, bytes);

    // A record of another size is refused whole and changes nothing.
    for (size_t size : {kCharacterTableSize - 1, kCharacterTableSize + 1}) {
        std::vector<u8> other(size, 0x41);
        EXPECT_EQ(back.Read(other.data(), other.size()), 0);
        EXPECT_EQ(t.Write(other.data(), other.size()), 0);
    }
    EXPECT_EQ(back.count, 2u);
    EXPECT_STREQ(back.records[0].name, "Aiko");
}

TEST(CharacterTableTest, ADamagedRecordIsReadWithinItsBounds) {
    // Names with no terminator, counts far past the records.
    std::vector<u8> bytes(kCharacterTableSize, 'x');
    host::sys::ByteWriter out(bytes.data(), bytes.size());
    // Skips the records, which stay filled with 'x', and damages only the two counts at the end.
    out.Seek(3272);
    out.U32(9999);
    out.U32(0xFFFFFFFFu);
    CharacterTable t;
    ASSERT_EQ(t.Read(bytes.data(), bytes.size()), 1);
    // 9999 is cut to the 50 named records and 0xFFFFFFFF to all 51, so later lookups cannot run
    // past the array.
    EXPECT_EQ(t.count, kCharacterNamedMax);
    EXPECT_EQ(t.lookupCount, u32(kCharacterRecordCount));
    // The last byte of each field becomes a terminator, so a name filled to the brim ends inside
    // its own field.
    EXPECT_EQ(std::strlen(t.records[0].name), kCharacterNameSize - 1);
    EXPECT_EQ(std::strlen(t.records[50].shortName), kCharacterShortNameSize - 1);
    // Each short name now reads as 15 times 'x', so a voice of that length matches at record 0,
    // and anything else falls to the default at 50.
    EXPECT_EQ(t.Find(std::string(15, 'x').c_str()), 0);
    EXPECT_EQ(t.Find("y"), -1);
    EXPECT_EQ(t.FindOrDefault("y"), 50);
    float factor = 0;
    t.GetVoiceByIndex(1000, &factor);
    EXPECT_EQ(t.GetVolumeByIndex(70), t.records[50].volume);
}

class CharacterVoiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string tone = testsupport::EncodeWav(testsupport::SineTone(440, 0.5, 22050, 1, 0.5), 1, 22050);
        for (const char* voice : {"ai_001", "bu_001", "ch_001", "zz_001"})
            h.Folder().AddFile(std::string("voice/") + voice + ".wav", tone);
        h.Folder().AddFile("sse/bu_sys.wav", tone);
        // The sounds are added before the game starts, and the base volume is set once it runs.
        // That -1000 on channel 1 is what the expected volumes below are worked out from.
        ASSERT_TRUE(h.AddIdleStartScript());
        ASSERT_EQ(h.Start(), 1);
        Game().soundChannels[1].SetBase(-1000, 0, 0, 1);
    }

    GameSystem& Game() { return h.Game(); }

    testsupport::HeadlessGame h{testsupport::SystemText(
        "Title", "Brand",
        CharacterSection(
            "CHR_MAX=3\r\nCHR_PARAM_01=Aiko,ai,50\r\nCHR_PARAM_02=Bunta,bu,0\r\nCHR_PARAM_03=Chika,ch,100\r\n"))};
};

TEST_F(CharacterVoiceTest, TheCharactersSwitchAndVolumeDecideTheVoice) {
    Game().characterTable.SetVoiceByIndex(2, 0);
    // Three characters are named, so index 3 is the default record, the one "zz_001" falls back
    // to.
    Game().characterTable.SetVolumeByIndex(3, 80);  // the default record
    struct Case {
        const char* voice;
        int system;
        bool heard;
        i32 volume;  // the voice buffer's, when heard
    } cases[] = {
        {"ai_001", 0, true, -3000},  // trunc(0.5 x 4000) - 5000
        {"bu_001", 0, false, 0},     // volume 0
        {"ch_001", 0, false, 0},     // switched off
        {"zz_001", 0, true, -1801},  // the default record at 80: 0.79999995 x 4000
        {"bu_sys", 1, true, -1000},  // a system voice is no character's
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.voice);
        // Ends the previous case's voice first; otherwise a sound still playing in buffer 0 could
        // make a silent case look heard.
        Game().StopVoice();
        // A muted voice is not an error: the call still returns 1 and the channel still takes the
        // name, and only the buffer stays idle. "bu_sys" begins with Bunta's short name but keeps
        // the base volume, because a system voice skips the table.
        ASSERT_EQ(Game().PlayVoice(c.voice, c.system, 0), 1);
        EXPECT_STREQ(Game().soundChannels[1].name, c.voice);
        EXPECT_EQ(Game().soundManager.IsBufferIdle(0), c.heard ? 0 : 1);
        if (c.heard) {
            EXPECT_EQ(Game().soundManager.Buffer(0)->appliedVolume, c.volume);
        }
    }
}

}  // namespace
