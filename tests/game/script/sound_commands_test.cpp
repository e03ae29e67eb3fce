// The sound commands: each sub-command's argument layout read from an assembled
// record, and the channel it leaves behind when the game runs it.
#include "game/script/sound_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <string>

#include "engine/platform/random.h"
#include "game/game_system.h"
#include "game/script/sound_args.h"
#include "host/sound/headless.h"
#include "tests/support/assembled_command.h"
#include "tests/support/headless_game.h"
#include "tests/support/pac_writer.h"
#include "tests/support/sound_encoder.h"

namespace {

// Single quotes stand for double ones, so the lines read as the assembler's.
std::string Line(const char* text) {
    // Turns a test line such as "1 u16:77" into "sound 1 u16:77". Every apostrophe becomes a
    // double quote, so a name with an apostrophe in it cannot be written this way.
    std::string line = std::string("sound ") + text;
    for (char& ch : line)
        if (ch == '\'') ch = '"';
    return line;
}

ScriptCommand Command(const char* text) { return testsupport::AssembledCommand(Line(text)); }

// Flattens the decoded command into one string, so a single comparison covers every field,
// including the ones a sub-command must leave at zero. With no name the string ends in the
// separating space, which is why expected texts such as "vol0 " end in one.
std::string Describe(const SoundCommand& s) {
    // Indexed by the action's value with no range check, so the order here must follow the values
    // of the action constants, and a new action needs its entry here.
    static const char* const kActions[] = {"bgm",        "bgm-stop", "bgm-fade", "voice",
                                           "voice-stop", "se",       "se-stop",  "se-set"};
    return std::string(kActions[s.action]) + " ch" + std::to_string(s.channel) + " mode" + std::to_string(s.mode) +
           (s.optional ? " optional" : "") + " fade" + std::to_string(s.fadeMs) + " vol" + std::to_string(s.volume) +
           " " + s.name;
}

TEST(SoundArgsTest, EverySubCommandReadsItsLayout) {
    // On channels 2 to 4 the hundreds digit picks the channel and the rest picks the action: x00
    // plays once (mode1), x01 loops (mode2), x02 stops, x03 takes a set of names and x04 is x00
    // with the optional mark. So 304 decodes as "se ch3 mode1 optional".
    struct Case {
        const char* line;
        const char* decoded;
    } cases[] = {
        {"0 u16:1500 u16:80 'bgm01'", "bgm ch0 mode0 fade1500 vol80 bgm01"},
        {"0 u16:0 u16:9999 'bgm02'", "bgm ch0 mode0 fade0 vol9999 bgm02"},
        // Nothing after the fixed fields: an empty name, which finds no music.
        {"0 u16:0 u16:100", "bgm ch0 mode0 fade0 vol100 "},
        {"1", "bgm-stop ch0 mode0 fade0 vol0 "},
        {"1 u16:77", "bgm-stop ch0 mode0 fade0 vol0 "},
        {"2 u16:2500", "bgm-fade ch0 mode0 fade2500 vol0 "},
        {"100 'v_001'", "voice ch0 mode0 fade0 vol0 v_001"},
        {"101", "voice-stop ch0 mode0 fade0 vol0 "},
        {"200 u16:10 u16:50 'se_a'", "se ch2 mode1 fade10 vol50 se_a"},
        {"201 u16:0 u16:100 'se_b'", "se ch2 mode2 fade0 vol100 se_b"},
        {"202", "se-stop ch2 mode0 fade0 vol0 "},
        {"203 'se_a,se_b,se_c'", "se-set ch2 mode0 fade0 vol0 se_a,se_b,se_c"},
        {"204 u16:3 u16:4 'se_c'", "se ch2 mode1 optional fade3 vol4 se_c"},
        {"300 u16:1 u16:2 'seh_k01'", "se ch3 mode1 fade1 vol2 seh_k01"},
        {"301 u16:1 u16:2 'x'", "se ch3 mode2 fade1 vol2 x"},
        {"302", "se-stop ch3 mode0 fade0 vol0 "},
        {"303 'a,b'", "se-set ch3 mode0 fade0 vol0 a,b"},
        {"304 u16:0 u16:0 'y'", "se ch3 mode1 optional fade0 vol0 y"},
        {"400 u16:9 u16:8 'z'", "se ch4 mode1 fade9 vol8 z"},
        {"401 u16:9 u16:8 'z'", "se ch4 mode2 fade9 vol8 z"},
        {"402", "se-stop ch4 mode0 fade0 vol0 "},
        {"403 'p,q,r'", "se-set ch4 mode0 fade0 vol0 p,q,r"},
        {"404 u16:7 u16:6 'w'", "se ch4 mode1 optional fade7 vol6 w"},
        // The name ends at its terminator.
        {"200 u16:0 u16:100 'se_a' 'ignored'", "se ch2 mode1 fade0 vol100 se_a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        SoundCommand s;
        // An assertion rather than an expectation, because a refused record leaves nothing worth
        // describing. It ends the whole test, so the cases after a refused one are not run.
        ASSERT_EQ(ReadSoundCommand(Command(c.line), &s), 1);
        EXPECT_EQ(Describe(s), c.decoded);
    }
}

TEST(SoundArgsTest, RecordsTooShortOrOfNoSubCommandAreRefused) {
    // Fade and volume are two u16 fields, four bytes together. "404 u16:0 u8:1" brings only three
    // and "200 u8:1" one, while "2" lacks the two bytes of its fade.
    const char* const refused[] = {
        // Short of the fade and volume.
        "0 u16:1",
        "200 u8:1",
        "301",
        "404 u16:0 u8:1",
        "2",
        // Sub-commands the group does not have.
        "3",
        "99",
        "102",
        "205",
        "250",
        "299",
        "305",
        "405",
        "500",
    };
    for (const char* line : refused) {
        SCOPED_TRACE(line);
        SoundCommand s;
        EXPECT_EQ(ReadSoundCommand(Command(line), &s), 0);
    }
    // Another group's record.
    ScriptCommand other = Command("0 u16:0 u16:100 'bgm'");
    // The record is changed after assembling. Its arguments are a valid music command, so the
    // group is the only thing left that can get it refused.
    other.group = SCRIPT_GRAPHICS;
    SoundCommand s;
    EXPECT_EQ(ReadSoundCommand(other, &s), 0);
}

TEST(SoundArgsTest, ANameThatDoesNotFitWholeIsRefused) {
    // The longest name that still leaves room for the terminator in a buffer of kTokenBufferSize.
    // One more letter must be refused rather than cut, both where the name comes first (100) and
    // where it follows fade and volume (200).
    const std::string name(kTokenBufferSize - 1, 'n');
    SoundCommand s;
    ASSERT_EQ(ReadSoundCommand(testsupport::AssembledCommand("sound 100 \"" + name + "\""), &s), 1);
    EXPECT_EQ(std::string(s.name), name);
    EXPECT_EQ(ReadSoundCommand(testsupport::AssembledCommand("sound 100 \"" + name + "n\""), &s), 0);
    EXPECT_EQ(ReadSoundCommand(testsupport::AssembledCommand("sound 200 u16:0 u16:0 \"" + name + "n\""), &s), 0);
}

class SoundCommandsTest : public ::testing::Test {
protected:
    // Fills the folder of whichever game h holds now. A test that replaces h has to call this
    // again, as the files went away with the old game's folder.
    void SetUp() override {
        const std::string tone = testsupport::EncodeWav(testsupport::SineTone(440, 0.2, 22050, 1, 0.5), 1, 22050);
        const std::string music = testsupport::EncodeWav(testsupport::SineTone(220, 1.0, 44100, 2, 0.5), 2, 44100);
        for (const char* se : {"se_a", "se_b", "se_c", "seh_k01"})
            h->Folder().AddFile(std::string("se/") + se + ".wav", tone);
        h->Folder().AddFile("voice/v_001.wav", tone);
        h->Folder().AddFile("mus/bgm01.wav", music);
    }

    // "start" loaded; a line of text at its end stops the batch.
    void RunBatch(const std::string& lines) {
        // Each line gets its own "sound " prefix, so "201 u16:0 u16:100 'se_b'\n202" becomes two
        // sound records, and the text record follows them as the third.
        std::string script;
        size_t from = 0;
        while (from < lines.size()) {
            // On the last line end is npos. The length end - from is then larger than what is
            // left, and substr stops at the end of the string; the step below moves from to the
            // end and so closes the loop.
            const size_t end = lines.find('\n', from);
            script += Line(lines.substr(from, end - from).c_str()) + "\n";
            from = end == std::string::npos ? lines.size() : end + 1;
        }
        std::string error;
        // A failed assertion in this helper returns from the helper only. The calling test goes on
        // and may then report channel mismatches that merely follow from this failure.
        ASSERT_TRUE(h->AddScript("start", script + "text 0 \"end\"\n", &error)) << error;
        // The game may have looked at its folder before the script was there.
        Game().locator.RecheckFiles();
        ASSERT_EQ(Game().StartScript(), 1);
        // Set by hand because the batch is run by calling RunScript directly, not by letting the
        // game run frames.
        Game().script.runFlag = 1;
        ASSERT_EQ(Game().RunScript(), 1);
    }

    GameSystem& Game() { return h->Game(); }
    // Refers into the current game, so the reference must not be kept across a replacement of h.
    const SoundChannel& Channel(int n) { return Game().soundChannels[n]; }

    // Built by the member initializer, and so already there when SetUp adds files to its folder.
    std::unique_ptr<testsupport::HeadlessGame> h = std::make_unique<testsupport::HeadlessGame>(
        testsupport::SystemText("Title", "Brand", testsupport::kFullSoundVolumes));
};

TEST_F(SoundCommandsTest, EachCommandLeavesItsChannelAsTheLayoutSays) {
    struct Case {
        const char* lines;  // run in one batch
        int channel;
        const char* name;
        u16 mode;
    } cases[] = {
        {"0 u16:0 u16:100 'bgm01'", 0, "bgm01", SOUND_PLAY_MUSIC},
        {"0 u16:0 u16:100 'bgm01'\n1", 0, "", SOUND_PLAY_NONE},
        {"0 u16:0 u16:100 'no_such_music'", 0, "", SOUND_PLAY_NONE},
        {"100 'v_001'", 1, "v_001", SOUND_PLAY_ONCE},
        {"100 'v_001'\n101", 1, "", SOUND_PLAY_NONE},
        {"200 u16:0 u16:100 'se_a'", 2, "se_a", SOUND_PLAY_ONCE},
        {"201 u16:0 u16:100 'se_b'", 2, "se_b", SOUND_PLAY_LOOP},
        // A loop stopped in the same batch leaves the channel silent.
        {"201 u16:0 u16:100 'se_b'\n202", 2, "", SOUND_PLAY_NONE},
        {"300 u16:0 u16:50 'se_c'", 3, "se_c", SOUND_PLAY_ONCE},
        {"301 u16:0 u16:50 'se_c'", 3, "se_c", SOUND_PLAY_LOOP},
        {"301 u16:0 u16:50 'se_c'\n302", 3, "", SOUND_PLAY_NONE},
        {"400 u16:0 u16:50 'se_a'", 4, "se_a", SOUND_PLAY_ONCE},
        {"401 u16:0 u16:50 'se_a'", 4, "se_a", SOUND_PLAY_LOOP},
        {"401 u16:0 u16:50 'se_a'\n402", 4, "", SOUND_PLAY_NONE},
        // The optional forms play nothing while the finishing effects are off.
        {"204 u16:0 u16:100 'se_a'", 2, "", SOUND_PLAY_NONE},
        {"304 u16:0 u16:100 'se_a'", 3, "", SOUND_PLAY_NONE},
        {"404 u16:0 u16:100 'se_a'", 4, "", SOUND_PLAY_NONE},
        // Sub-commands the group does not have change nothing.
        {"205 u16:0 u16:100 'se_a'\n3 u16:0 u16:100 'bgm01'", 2, "", SOUND_PLAY_NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        // A fresh game for each case, so that an expected empty channel cannot be spoiled by the
        // sound of the case before. The new game is built before the assignment destroys the old
        // one, so the two exist side by side for a moment.
        h = std::make_unique<testsupport::HeadlessGame>(
            testsupport::SystemText("Title", "Brand", testsupport::kFullSoundVolumes));
        SetUp();
        RunBatch(c.lines);
        EXPECT_STREQ(Channel(c.channel).name, c.name);
        EXPECT_EQ(Channel(c.channel).playMode, c.mode);
        // Sounds never end the batch: the line of text after them was reached.
        EXPECT_EQ(Game().script.frame.position, u32(std::count(c.lines, c.lines + std::strlen(c.lines), '\n') + 2));
    }
}

TEST_F(SoundCommandsTest, OptionalEffectsPlayWhileTheFinishingEffectsAreOn) {
    // Has to be set before the batch runs, since the optional commands depend on it as they
    // execute. With the flag left alone, the same three sub-commands leave their channels empty in
    // the test above.
    Game().variables.sys[SYS_FINISH_EFFECT] = 1;
    RunBatch("204 u16:0 u16:100 'se_a'\n304 u16:0 u16:100 'se_b'\n404 u16:0 u16:100 'se_c'");
    EXPECT_STREQ(Channel(2).name, "se_a");
    EXPECT_STREQ(Channel(3).name, "se_b");
    EXPECT_STREQ(Channel(4).name, "se_c");
    for (int n : {2, 3, 4}) EXPECT_EQ(Channel(n).playMode, SOUND_PLAY_ONCE);
}

TEST_F(SoundCommandsTest, SetPlaysOneOfItsThreeNamesInRandomRepeat) {
    for (const char* sub : {"203", "303", "403"}) {
        SCOPED_TRACE(sub);
        h = std::make_unique<testsupport::HeadlessGame>(
            testsupport::SystemText("Title", "Brand", testsupport::kFullSoundVolumes));
        SetUp();
        // Seeded after the game is built, so each round draws its name from the same state
        // whatever the set-up may have used.
        SeedRandom(99);
        RunBatch(std::string(sub) + " 'se_a,se_b,se_c'");
        // The first digit gives the channel: '2' - '2' adds 0 for channel 2, and '4' - '2' adds 2
        // for channel 4.
        const SoundChannel& c = Channel(2 + (sub[0] - '2'));
        EXPECT_EQ(c.queuedCount, 3);
        EXPECT_STREQ(c.queuedNames[0], "se_a");
        EXPECT_STREQ(c.queuedNames[1], "se_b");
        EXPECT_STREQ(c.queuedNames[2], "se_c");
        EXPECT_EQ(c.playMode, SOUND_PLAY_RANDOM);
        const std::set<std::string> names = {"se_a", "se_b", "se_c"};
        // Accepts any of the three names, so the test does not depend on which one this seed
        // happens to pick.
        EXPECT_EQ(names.count(c.name), 1u) << c.name;
    }
}

TEST_F(SoundCommandsTest, FadeOutKeepsTheMusicNamed) {
    RunBatch("0 u16:0 u16:100 'bgm01'\n2 u16:700");
    EXPECT_STREQ(Channel(0).name, "bgm01");
    // Looked at straight after the batch, with no frame run in between, so the fade is still just
    // a request. Unlike sub-command 1, which empties the name, the fade leaves it in place.
    EXPECT_EQ(Channel(0).fadeState, FADE_OUT_REQUESTED);
    EXPECT_EQ(Channel(0).fadeDuration, 700u);
}

// The loudest sample the headless sink took in since it was last read.
int MixedPeak() {
    // The sink is brought up to date before its samples are taken. Each call empties what it
    // reads, so two calls in a row measure separate stretches; with no samples the peak is 0.
    // Widening to int lets -32768 become 32768, which an i16 cannot hold.
    host::sound::headless::CatchUp();
    int peak = 0;
    for (i16 v : host::sound::headless::TakeMixed()) peak = std::max(peak, v < 0 ? -int(v) : int(v));
    return peak;
}

TEST(SoundCommandsGameTest, WhatTheCommandsPlayIsHeard) {
    const std::vector<i16> stereo = testsupport::SineTone(330, 2.0, 44100, 2, 0.5);
    const std::vector<i16> mono = testsupport::SineTone(660, 1.0, 22050, 1, 0.5);
    struct Case {
        const char* what;
        const char* line;
    } cases[] = {
        {"music from mus.pac", "sound 0 u16:0 u16:100 \"theme\""},
        {"a voice from vic.pac", "sound 100 \"hello\""},
        {"a loose effect", "sound 200 u16:0 u16:100 \"chime\""},
        {"an effect from se.pac on channel 4", "sound 400 u16:0 u16:100 \"knock\""},
        {"nothing", "sound 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All four sounds are put in place for every case, so only the command decides what is
        // heard, and the silent case is silent although there are sounds to play.
        testsupport::HeadlessGame h(testsupport::SystemText("Title", "Brand", testsupport::kFullSoundVolumes));
        h.Folder().AddPacEntry("mus.pac", "theme", testsupport::EncodePcmMusic(stereo, 0));
        h.Folder().AddPacEntry("vic.pac", "hello", testsupport::EncodeOgg(mono, 1, 22050));
        h.Folder().AddFile("se/chime.wav", testsupport::EncodeWav(mono, 1, 22050));
        h.Folder().AddPacEntry("se.pac", "knock", testsupport::EncodeOgg(mono, 1, 22050));
        std::string error;
        // The line of text waits for a click, so the sound plays on under it.
        ASSERT_TRUE(h.AddScript("start", std::string(c.line) + "\ntext 0 \"end\"\n", &error)) << error;
        ASSERT_EQ(h.Start(), 1);
        // The result is dropped on purpose: this empties the sink, so the peak below covers the
        // ten frames alone. The sink is reached through free functions and not through h, so
        // samples from an earlier round could otherwise be counted.
        MixedPeak();
        h.RunFrames(10);
        const int peak = MixedPeak();
        if (std::string(c.what) == "nothing") {
            EXPECT_EQ(peak, 0);
        } else {
            // Half of full scale at the base volume, give or take the codec and the pan.
            EXPECT_GT(peak, 8000);
            // Half of full scale is about 16384. The bounds leave room for a loss to roughly half
            // of that and for a smaller overshoot.
            EXPECT_LT(peak, 20000);
        }
    }
}

}  // namespace
