// The message text: laying a script text into lines by the line-break classes,
// the player-name placeholders and the page's bounded fields, the reveal steps
// per text speed, and the small setters.
#include "game/text/message_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "host/sys/sjis.h"

namespace {

std::string Sjis(const std::string& utf8) { return host::sys::Utf8ToSjis(utf8.c_str()); }

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// Lines as UTF-8 joined with "|", for readable expectations.
std::string Lines(const MessageText& m) {
    // Converts the stored Shift-JIS lines back to UTF-8. A result that ends in "|" means that the
    // last line is there but empty.
    std::string out;
    for (int i = 0; i < m.lineCount; ++i) {
        if (i) out += "|";
        out += host::sys::SjisToUtf8(m.page.lines[i]);
    }
    return out;
}

// The fields follow the argument order of SetLineBreakParams, which is not the order on the line:
// there the front columns come first, then main, back and brackets.
struct Limits {
    u16 main, front, back, brackets;
};
// Gives 56 columns, one per byte: 0 and 1 front, 2 to 51 main, 52 and 53 back, 54 and 55 brackets.
// A new MessageText starts with the same table.
constexpr Limits kDefaults = {50, 2, 2, 2};

TEST(MessageTextLayoutTest, TextsBreakByTheirColumnClasses) {
    // 25 two-byte characters fill the 50 main columns exactly. After an opening bracket in columns
    // 0 and 1, the next character starts on column 52, the first back column.
    const std::string a25 = Repeat("あ", 25);
    const std::string a24 = Repeat("あ", 24);
    // A character is judged by the class of the column it starts on. After 「 and 25 characters, 。
    // starts on column 52 and may stay, and a 」 after it starts on 54, a bracket column, and stays
    // too; a second 。 on 54 moves to the next line. The new line opens with a full-width space
    // when its first character may not take the front columns.
    struct Case {
        const char* what;
        Limits limits;
        std::string text;  // Shift-JIS
        std::string lines;
        int complete;
    } cases[] = {
        {"a line that does not open with a bracket is indented", kDefaults, Sjis("あい"), "　あい", 1},
        {"one indent per front column byte", kDefaults, Sjis("ab"), "　　ab", 1},
        {"opening brackets and a space take the front columns", kDefaults, Sjis("『あ』"), "『あ』", 1},
        {"60 characters after 「", kDefaults, Sjis("「" + Repeat("あ", 60)),
         "「" + a25 + "|　" + a25 + "|　" + Repeat("あ", 10), 1},
        {"、 on column 52 stays", kDefaults, Sjis("「" + a25 + "、い"), "「" + a25 + "、|　い", 1},
        {"、 on column 53 stays", kDefaults, Sjis("「a" + a24 + "あ、い"), "「a" + a25 + "、|　い", 1},
        {"anything else on column 52 moves", kDefaults, Sjis("「" + a25 + "い"), "「" + a25 + "|　い", 1},
        {"a closing bracket takes the bracket columns", kDefaults, Sjis("「" + a25 + "。」い"),
         "「" + a25 + "。」|　い", 1},
        {"only closing brackets take them", kDefaults, Sjis("「" + a25 + "。。"), "「" + a25 + "。|　。", 1},
        {"\\n forces a break", kDefaults, Sjis("あ\\nい"), "　あ|　い", 1},
        {"a text ending in \\n has an empty last line", kDefaults, Sjis("あ\\n"), "　あ|", 1},
        {"a \\ that is a trail byte is no break", kDefaults, Sjis("ソn"), "　ソn", 1},
        {"< is an ordinary character", kDefaults, Sjis("「<あ>」"), "「<あ>」", 1},
        {"more than 10 lines: the rest is refused", kDefaults, Sjis(Repeat("あ\\n", 11) + "い"),
         Repeat("　あ|", 9) + "　あ", 0},
        {"no limits: a fresh line still takes one character", {0, 0, 0, 0}, Sjis("あいう"), "あ|い|う", 1},
        {"front and main 0: column 0 is a back column", {0, 0, 4, 0}, Sjis("あい、"), "あ|い、", 1},
        {"no limits, 11 characters: ten lines",
         {0, 0, 0, 0},
         Sjis(Repeat("あ", 11)),
         "あ|あ|あ|あ|あ|あ|あ|あ|あ|あ",
         0},
        {"limits past the table: a line stops at its 99 bytes",
         {200, 0, 0, 0},
         Sjis("a" + Repeat("あ", 50)),
         "a" + Repeat("あ", 49) + "|あ",
         1},
        {"column 99 holds no two-byte character",
         {100, 0, 0, 0},
         Sjis(Repeat("あ", 51)),
         Repeat("あ", 49) + "|ああ",
         1},
        {"indents leave room for the character", {2, 98, 0, 0}, Sjis("a"), Repeat("　", 48) + "a", 1},
    };
    for (const Case& c : cases) {
        auto m = std::make_unique<MessageText>();
        m->SetLineBreakParams(c.limits.main, c.limits.front, c.limits.back, c.limits.brackets);
        // Succeeds even for the cases whose text does not fit on the page. The loss shows in the
        // result of LayoutTextLines below, which is 0 when part of the text was refused.
        ASSERT_EQ(m->ExpandNamePlaceholders(c.text.c_str(), nullptr, nullptr), 1) << c.what;
        EXPECT_EQ(Lines(*m), c.lines) << c.what;
        int count = 0;
        // Laying the same text out directly, with the class table the page used, must give the
        // same number of lines as the page got.
        char lines[kTextPageLines][kTextLineSize];
        EXPECT_EQ(LayoutTextLines(c.text.c_str(), m->lineClasses, lines, &count), c.complete) << c.what;
        EXPECT_EQ(count, m->lineCount) << c.what;
        // strnlen stops at the field size, so a result below it proves that the line is terminated
        // inside its own array.
        for (int i = 0; i < count; ++i) EXPECT_LT(strnlen(lines[i], kTextLineSize), kTextLineSize) << c.what;
    }
}

TEST(MessageTextLayoutTest, LimitsFillTheClassTableAndNoMore) {
    auto m = std::make_unique<MessageText>();
    // 2 front + 50 main + 2 back + 2 bracket columns, set by the constructor before any limits are
    // given.
    EXPECT_EQ(m->columnCount, 56);
    EXPECT_EQ(m->lineClasses[1], LINE_CLASS_FRONT);
    EXPECT_EQ(m->lineClasses[2], LINE_CLASS_MAIN);
    EXPECT_EQ(m->lineClasses[51], LINE_CLASS_MAIN);
    EXPECT_EQ(m->lineClasses[52], LINE_CLASS_BACK);
    EXPECT_EQ(m->lineClasses[55], LINE_CLASS_BRACKET);
    EXPECT_EQ(m->lineClasses[56], LINE_CLASS_NONE);

    // The table has room for 100 columns and is filled in line order: 60 go to the front class,
    // the remaining 40 to main, and nothing is left for the back and bracket classes.
    m->SetLineBreakParams(60, 60, 60, 60);
    EXPECT_EQ(m->columnCount, 100);
    EXPECT_EQ(m->lineClasses[59], LINE_CLASS_FRONT);
    EXPECT_EQ(m->lineClasses[99], LINE_CLASS_MAIN);
    // The four limits add up to 262140, more than 16 bits hold, and the column count must still
    // stop at 100. textMax keeps the limit as given, not as cut to the table.
    m->SetLineBreakParams(65535, 65535, 65535, 65535);
    EXPECT_EQ(m->columnCount, 100);
    EXPECT_EQ(m->textMax, 65535);
}

TEST(MessageTextLayoutTest, LineWidthsFollowTheFontGrid) {
    auto m = std::make_unique<MessageText>();
    m->fontSize = 24;
    ASSERT_EQ(m->ExpandNamePlaceholders(Sjis("「ab」\\n").c_str(), nullptr, nullptr), 1);
    ASSERT_EQ(m->lineCount, 2);
    // 「ab」 is 2 + 1 + 1 + 2 = 6 bytes, and each byte is half the font size wide, 12 pixels at size
    // 24, so the line is 72 pixels. The break at the end adds an empty second line of width 0.
    EXPECT_EQ(m->lineWidths[0].full, 6 * 12);
    EXPECT_EQ(m->lineWidths[1].full, 0);
    EXPECT_EQ(m->revealLine, 0);
}

// Slots 0 and 1 have default names, which the texts reach through ＄α and ＄β. A name counts as
// changed when it differs from its slot's default.
class PlaceholderTest : public ::testing::Test {
protected:
    void SetUp() override {
        m = std::make_unique<MessageText>();
        m->SetDefaultPlayerName(0, Sjis("太郎").c_str(), 1);
        m->SetDefaultPlayerName(1, "Hanako", 1);
    }
    std::unique_ptr<MessageText> m;
};

TEST_F(PlaceholderTest, VoiceGetsTheSuffixOnlyForAChangedNameInTheText) {
    const std::string alpha = Sjis("＄α");
    struct Case {
        const char* what;
        const char* renamed;  // slot 0, or null
        std::string text, name;
        const char* voice;
    } cases[] = {
        {"no placeholder, name changed", "Jiro", Sjis("こんにちは"), "", "v001"},
        {"placeholder, name as its default", nullptr, alpha + Sjis("さん"), "", "v001"},
        {"placeholder, name changed", "Jiro", alpha + Sjis("さん"), "", "v001x"},
        {"placeholder in the name only", "Jiro", Sjis("はい"), alpha, "v001"},
        {"a changed slot that the text does not use", "Jiro", Sjis("＄β"), "", "v001"},
    };
    for (const Case& c : cases) {
        // Builds a new MessageText for each case, so a rename made by one case cannot mark the
        // name as changed in the next.
        SetUp();
        // The rename has to come after the defaults are set, since the changed flag is the result
        // of comparing the two.
        if (c.renamed) m->SetPlayerName(0, c.renamed);
        ASSERT_EQ(m->ExpandNamePlaceholders(c.text.c_str(), c.name.c_str(), "v001"), 1) << c.what;
        EXPECT_STREQ(m->page.voice, c.voice) << c.what;
    }
}

TEST_F(PlaceholderTest, PlaceholdersExpandIntoThePageAndLeaveTheInputs) {
    const std::string text = Sjis("＄αと＄βと＄ζ"), name = Sjis("＄β");
    // Copies to compare with afterwards: the expansion has to happen in the page's own storage,
    // not in the caller's strings.
    const std::string textBefore = text, nameBefore = name;
    ASSERT_EQ(m->ExpandNamePlaceholders(text.c_str(), name.c_str(), nullptr), 1);
    // The line opens with the indent that the layout adds, and ＄ζ comes through as written.
    EXPECT_EQ(Lines(*m), "　太郎とHanakoと＄ζ");
    EXPECT_STREQ(m->page.name, "Hanako");
    EXPECT_EQ(text, textBefore);
    EXPECT_EQ(name, nameBefore);
}

TEST_F(PlaceholderTest, ExpansionIsBoundedWhateverTheTextHolds) {
    m->SetPlayerName(0, std::string(15, 'n').c_str());
    // 1000 placeholders would grow to 15000 bytes.
    const std::string text = Repeat(Sjis("＄α"), 1000);
    // Text that runs past the page is not an error here: the call returns 1, the page holds its
    // full number of lines and the rest is dropped.
    ASSERT_EQ(m->ExpandNamePlaceholders(text.c_str(), nullptr, nullptr), 1);
    EXPECT_EQ(m->lineCount, kTextPageLines);
    for (const auto& line : m->page.lines) EXPECT_LT(strnlen(line, kTextLineSize), kTextLineSize);
}

TEST_F(PlaceholderTest, NameAndVoiceAreCutToThePage) {
    m->SetPlayerName(0, std::string(15, 'n').c_str());
    const std::string longName = Repeat(Sjis("＄α"), 4);  // 60 bytes once expanded
    const std::string longVoice(30, 'v');
    ASSERT_EQ(m->ExpandNamePlaceholders(nullptr, longName.c_str(), longVoice.c_str()), 1);
    // The name holds at least 38 bytes, as the two-byte name below shows, yet 30 remain of the 60.
    // A name put in for a placeholder goes in whole or not at all: two copies of 15 fit, the third
    // does not.
    EXPECT_EQ(std::string(m->page.name), std::string(30, 'n'));
    // The voice field takes 19 bytes and a terminator.
    EXPECT_EQ(std::string(m->page.voice), std::string(19, 'v'));
    // A page without text has no line to reveal, so the reveal counts as finished from the start.
    EXPECT_EQ(m->revealLine, -1);

    ASSERT_EQ(m->ExpandNamePlaceholders(Sjis("＄α").c_str(), nullptr, longVoice.c_str()), 1);
    // The changed name in the text calls for the suffix, and room is made for it: 18 bytes of the
    // voice and the "x" make up the same 19.
    EXPECT_EQ(std::string(m->page.voice), std::string(18, 'v') + "x");

    const std::string twoByteName = Repeat(Sjis("あ"), 30);
    ASSERT_EQ(m->ExpandNamePlaceholders(nullptr, twoByteName.c_str(), nullptr), 1);
    // Cut between characters: 19 of two bytes each are 38 bytes, and no half character is left at
    // the end.
    EXPECT_EQ(std::string(m->page.name), Repeat(Sjis("あ"), 19));
}

TEST_F(PlaceholderTest, NothingToShowLeavesThePage) {
    ASSERT_EQ(m->ExpandNamePlaceholders(Sjis("あ").c_str(), "Name", "v1"), 1);
    // A null text with an empty name and voice is refused with 0 before anything is written, so
    // the previous page's name and line are still in place.
    EXPECT_EQ(m->ExpandNamePlaceholders(nullptr, "", ""), 0);
    EXPECT_STREQ(m->page.name, "Name");
    EXPECT_EQ(m->lineCount, 1);
}

// A page of one line of `bytes` single-byte characters (width bytes x 12).
std::unique_ptr<MessageText> OneLine(int bytes) {
    auto m = std::make_unique<MessageText>();
    // No front columns means no indent, and 98 main columns keep up to 98 single-byte characters
    // on one line, so the width depends on the byte count alone.
    m->SetLineBreakParams(98, 0, 0, 0);
    m->ExpandNamePlaceholders(std::string(size_t(bytes), 'a').c_str(), nullptr, nullptr);
    return m;
}

TEST(MessageTextRevealTest, EachSpeedRevealsByItsStep) {
    // A 40-byte line at font size 24 is 480 pixels wide.
    const int calls[] = {481, 241, 121, 81, 61, 41, 31, 16, 5, 1};
    // For speeds 0 to 7 the count is 480 divided by the step, plus one, because a line ends when
    // the step goes past its width and not when it lands on it. Speed 4 steps by 8 pixels: 60
    // calls reach 480 and the 61st ends the line. Speed 9 needs one call.
    for (int speed = 0; speed <= 9; ++speed) {
        auto m = OneLine(40);
        ASSERT_EQ(m->lineWidths[0].full, 480);
        m->SetTextSpeed(speed);
        int n = 0;
        // The limit of 1000 lies above the largest expected count, 481, so a reveal that never
        // ends fails the comparison instead of looping forever.
        while (m->revealLine != -1 && n < 1000) {
            // The call that ends the reveal still returns 0; 1 comes from the calls after it, when
            // nothing is left to reveal.
            EXPECT_EQ(m->Reveal(0), 0);
            ++n;
        }
        EXPECT_EQ(n, calls[speed]) << "speed " << speed;
        EXPECT_EQ(m->lineWidths[0].shown, 480);
        EXPECT_EQ(m->revealDoneWidth, 480);
        EXPECT_EQ(m->Reveal(0), 1);
    }
}

TEST(MessageTextRevealTest, FinishedLinesStackUp) {
    auto m = std::make_unique<MessageText>();
    m->SetTextSpeed(7);  // 32 pixels a step
    ASSERT_EQ(m->ExpandNamePlaceholders(Sjis("「ab」\\nあいう").c_str(), nullptr, nullptr), 1);
    m->Reveal(0);
    EXPECT_EQ(m->revealX, 32);
    EXPECT_EQ(m->revealHeight, 36);
    m->Reveal(0);
    m->Reveal(0);  // past the 72 pixels of line 0
    EXPECT_EQ(m->revealLine, 1);
    EXPECT_EQ(m->revealDoneWidth, 72);
    EXPECT_EQ(m->revealDoneHeight, 36);
    EXPECT_EQ(m->revealX, 0);
    for (int i = 0; i < 3; ++i) m->Reveal(0);
    // Three steps of 32 land exactly on the line's 96 pixels, which does not end it; the fourth
    // does.
    EXPECT_EQ(m->revealLine, 1);  // exactly 96 of 96 pixels
    m->Reveal(0);
    EXPECT_EQ(m->revealLine, -1);
    EXPECT_EQ(m->revealDoneWidth, 96);  // "　あいう"
    // Two finished lines of 36 pixels each.
    EXPECT_EQ(m->revealDoneHeight, 72);
}

TEST(MessageTextRevealTest, AllShowsThePageAtOnce) {
    auto m = std::make_unique<MessageText>();
    ASSERT_EQ(m->ExpandNamePlaceholders(Sjis("あ\\nいいい").c_str(), nullptr, nullptr), 1);
    // One ordinary step first, so that showing everything starts from a page already partly
    // revealed.
    m->Reveal(0);
    EXPECT_EQ(m->Reveal(1), 0);
    EXPECT_EQ(m->revealLine, -1);
    EXPECT_EQ(m->revealX, 0);
    // The last line is an indent and three characters: 8 bytes of 12 pixels each, 96 in all.
    EXPECT_EQ(m->revealDoneWidth, 8 * 12);
    EXPECT_EQ(m->lineWidths[0].shown, m->lineWidths[0].full);
    EXPECT_EQ(m->Reveal(1), 1);
}

TEST(MessageTextTest, SpeedsAreClamped) {
    auto m = std::make_unique<MessageText>();
    // The speeds come in as 32-bit values and are stored in a byte, so they must be limited to 0
    // to 9 before they are narrowed; -3 cut to a byte would be 253.
    const struct {
        i32 given;
        u8 stored;
    } cases[] = {{-3, 0}, {0, 0}, {5, 5}, {9, 9}, {15, 9}};
    for (const auto& c : cases) {
        m->SetTextSpeed(c.given);
        m->SetAutoSpeed(c.given);
        EXPECT_EQ(m->textSpeed, c.stored) << c.given;
        EXPECT_EQ(m->autoSpeed, c.stored) << c.given;
    }
}

TEST(MessageTextTest, PlayerNamesTrackTheirDefaults) {
    auto m = std::make_unique<MessageText>();
    m->SetDefaultPlayerName(3, "Hero", 1);
    // An empty name does not blank the slot: the default is still there afterwards.
    m->SetPlayerName(3, "");
    EXPECT_STREQ(m->playerNames[3], "Hero");
    m->SetPlayerName(3, "Other");
    EXPECT_EQ(m->playerNameChanged[3], 1u);
    // Setting the default's own text again clears the flag, so it tells whether the name differs
    // from the default and not whether it was ever set.
    m->SetPlayerName(3, "Hero");
    EXPECT_EQ(m->playerNameChanged[3], 0u);
    // The slots run from 0 to 9. Numbers on either side are ignored, and slot 9, the neighbour of
    // 10, is still empty.
    m->SetPlayerName(10, "Out");
    m->SetPlayerName(-1, "Out");
    EXPECT_STREQ(m->playerNames[9], "");
}

TEST(MessageTextTest, FaceKeyIsCutToItsField) {
    auto m = std::make_unique<MessageText>();
    // An empty key is refused and leaves nothing pending, so the search for a face by voice is not
    // overridden.
    EXPECT_EQ(m->SetFaceKey(""), 0);
    EXPECT_EQ(m->faceKeyPending, 0u);
    EXPECT_EQ(m->SetFaceKey(std::string(40, 'f').c_str()), 1);
    // Cut to 19 bytes, which leaves one for the terminator; a key that had to be cut is still
    // accepted and marked as pending.
    EXPECT_EQ(std::string(m->faceKey), std::string(19, 'f'));
    EXPECT_EQ(m->faceKeyPending, 1u);
}

TEST(MessageTextTest, HashArgumentSplitsOnlyWithItsMarker) {
    char text[32] = " bg01 # mask02 ";
    char second[32] = "keep";
    // Without the 0xFFFF marker the call returns 0 and the "#" is left in the text, as the next
    // call still finds it there to split on.
    EXPECT_EQ(SplitHashArgument(0, text, sizeof text, second, sizeof second), 0);
    EXPECT_STREQ(second, "keep");
    // With the marker, the part before the "#" stays in the first buffer and the part after it
    // goes to the second, both without the spaces around them.
    EXPECT_EQ(SplitHashArgument(0xFFFF, text, sizeof text, second, sizeof second), 1);
    EXPECT_STREQ(text, "bg01");
    EXPECT_STREQ(second, "mask02");
    char plain[32] = " bg03 ";
    // The marker without a "#" still counts as handled: the first buffer is trimmed and the second
    // is emptied, which removes the "mask02" of the call before.
    EXPECT_EQ(SplitHashArgument(0xFFFF, plain, sizeof plain, second, sizeof second), 1);
    EXPECT_STREQ(plain, "bg03");
    EXPECT_STREQ(second, "");
}

}  // namespace
