// The text commands on a started game: what each hands on and whether the
// batch goes on after it.
#include <gtest/gtest.h>

#include <string>

#include "game/game_system.h"
#include "game/script/text_args.h"
#include "tests/support/assembled_command.h"
#include "tests/support/headless_game.h"
#include "tests/support/sound_encoder.h"

namespace {

// Gives each test its own started game. Run hands one assembled command straight to
// ExecTextCommand, and the tests then look at the script frame, the message text and the
// variables.
class TextCommandsTest : public ::testing::Test {
protected:
    // The voice entry and the start script are put in place before Start. Only "v01" is added, so
    // "v99" in the tests names a voice that cannot play.
    void SetUp() override {
        ASSERT_TRUE(h.Folder().AddPacEntry(
            "vic.pac", "v01", testsupport::EncodeOgg(testsupport::SineTone(660, 0.5, 22050, 1, 0.5), 1, 22050)));
        ASSERT_TRUE(h.AddIdleStartScript());
        ASSERT_EQ(h.Start(), 1);
    }

    GameSystem& Game() { return h.Game(); }

    // The command as if fetched as record 7: its result.
    int Run(const std::string& line) {
        // The position already points past the fetched record, so 8 stands for record 7. The
        // resume position is zeroed so that a value left by an earlier Run cannot pass for a new
        // one.
        Game().script.frame.position = 8;
        Game().script.frame.resumePosition = 0;
        return Game().ExecTextCommand(testsupport::AssembledCommand("text " + line));
    }

    testsupport::HeadlessGame h;
};

TEST_F(TextCommandsTest, LinesEndTheBatchAndResumeAtThemselves) {
    const struct {
        const char* line;
        const char* text;
        const char* name;
        const char* voice;
    } cases[] = {
        {"0 \"one, two\"", "one", "", ""},
        {"1 \"line,v01\"", "line", "", "v01"},
        // A voice that does not play is not kept.
        {"1 \"line,v99\"", "line", "", ""},
        {"6 \"Ann,Hi,\"", "\x81\x69Hi\x81\x6a", "Ann", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Run(c.line), 0) << c.line;
        // A line steps back to its own record: position 8 gives 7.
        EXPECT_EQ(Game().script.frame.resumePosition, 7u) << c.line;
        const TextPage& page = Game().messageText.page;
        // The page starts with its indent or its opening bracket.
        const std::string shown = page.lines[0];
        // Searched for rather than compared, because of what the page puts before the text.
        EXPECT_NE(shown.find(c.text), std::string::npos) << c.line << ": " << shown;
        EXPECT_STREQ(page.name, c.name) << c.line;
        EXPECT_STREQ(page.voice, c.voice) << c.line;
    }
}

TEST_F(TextCommandsTest, SettingsLetTheBatchGoOn) {
    MessageText& m = Game().messageText;
    const u32 readColour = m.readTextColour;
    EXPECT_EQ(Run("40 u8:255 u8:0 u8:0"), 1);
    EXPECT_EQ(m.textColour, 16711680u);
    EXPECT_EQ(m.readTextColour, readColour);

    // The refused key goes first, while the pending flag is still 0. After a good key the flag
    // would be 1 and could not show the refusal. A refused setting still returns 1, so the batch
    // goes on.
    EXPECT_EQ(Run("60 \"" + std::string(20, 'k') + "\""), 1);
    EXPECT_EQ(m.faceKeyPending, 0u);
    EXPECT_EQ(Run("60 \"face01\""), 1);
    EXPECT_EQ(m.faceKeyPending, 1u);
    EXPECT_STREQ(m.faceKey, "face01");

    const std::string name = m.playerNames[0];
    // The reader accepts 0 and 1 here, so 5 is refused: the name stays and the batch continues.
    EXPECT_EQ(Run("20 u8:5"), 1);
    EXPECT_EQ(std::string(m.playerNames[0]), name);
    // Still the 0 that Run wrote, so settings leave the resume position alone.
    EXPECT_EQ(Game().script.frame.resumePosition, 0u);
}

TEST_F(TextCommandsTest, TheFaceWindowSwitchEndsTheBatch) {
    EXPECT_EQ(Run("61 u8:3"), 0);
    // The reader passes the 3 on as it is; the command stores it as 1.
    EXPECT_EQ(Game().variables.sys[SYS_FACE_WINDOW], 1);
    EXPECT_EQ(Run("61 u8:0"), 0);
    EXPECT_EQ(Game().variables.sys[SYS_FACE_WINDOW], 0);
    // A sub-command number with no known use ends the batch as well.
    EXPECT_EQ(Run("99 u8:1"), 0);
}

}  // namespace
