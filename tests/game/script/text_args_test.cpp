// What the text commands read from their argument bytes: the fields of the
// line commands with their brackets and the bounds of line, name and voice,
// and the fixed layouts of the name dialog, colour, face and face window.
#include "game/script/text_args.h"

#include <gtest/gtest.h>

#include <string>

#include "host/sys/sjis.h"
#include "tests/support/assembled_command.h"

namespace {

// Case texts are typed here as UTF-8, while the commands carry Shift-JIS bytes, so Japanese input
// has to pass through this first.
std::string Sjis(const std::string& utf8) { return host::sys::Utf8ToSjis(utf8.c_str()); }

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// The decoded record in one line, texts as UTF-8; "refused" when the reader
// gives 0.
std::string Describe(const ScriptCommand& c) {
    // The sub-command number picks the reader. Any number without its own case goes to the line
    // reader, and fields are printed only after a reader reports success, since a refused record
    // may hold nothing useful.
    switch (c.sub) {
        case NAME_INPUT: {
            NameInputCommand n;
            return ReadNameInputCommand(c, &n) ? "names 0.." + std::to_string(n.last) : "refused";
        }
        case SET_TEXT_COLOR: {
            TextColourCommand t;
            // Red is the highest byte of the packed value: 255, 0, 0 gives 0xFF0000 = 16711680,
            // and 1, 2, 3 gives 0x010203 = 66051.
            return ReadTextColourCommand(c, &t) ? "colour " + std::to_string(t.Rgb()) : "refused";
        }
        case TEXT_FACE: {
            FaceKeyCommand f;
            return ReadFaceKeyCommand(c, &f) ? std::string("face ") + f.key : "refused";
        }
        case FACE_WINDOW_SWITCH: {
            FaceWindowCommand f;
            return ReadFaceWindowCommand(c, &f) ? "face window " + std::to_string(f.on) : "refused";
        }
        default: {
            TextLineCommand t;
            if (!ReadTextLineCommand(c, &t)) return "refused";
            return "[" + host::sys::SjisToUtf8(t.text) + "] name [" + host::sys::SjisToUtf8(t.name) + "] voice [" +
                   t.voice + "]";
        }
    }
}

TEST(TextArgsTest, EachCommandReadsItsLayout) {
    // Longer than the bounds they test: 300 against the 255 bytes of a line, 100 against the 63 of
    // a name or voice.
    const std::string a300(300, 'a'), n100(100, 'n'), v100(100, 'v');
    const struct {
        std::string line;  // assembled after "text "
        std::string decoded;
    } cases[] = {
        {"0 \"Hello, world\"", "[Hello] name [] voice []"},
        {"0 \"  spaced  ; comment\"", "[spaced] name [] voice []"},
        {"0 \"a//b\"", "[a] name [] voice []"},
        {"0", "[] name [] voice []"},
        {"1 \"line,v001\"", "[line] name [] voice [v001]"},
        {"2 \"Name,Hi,v2\"", "[「Hi」] name [Name] voice [v2]"},
        {"3 \"Name,Hi\"", "[「Hi」] name [Name] voice []"},
        {"4 \"Name,Hi,v4\"", "[『Hi』] name [Name] voice [v4]"},
        {"5 \"Name,Hi,v5\"", "[『Hi』] name [Name] voice [v5]"},
        {"6 \",Hi,\"", "[（Hi）] name [] voice []"},
        {"7 \"N,Hi,v7\"", "[（Hi）] name [N] voice [v7]"},
        {"2 \"" + Sjis("太郎,こんにちは") + "\"", "[「こんにちは」] name [太郎] voice []"},
        // A shown line is at most 255 bytes, brackets included; names and
        // voices at most 63.
        {"0 \"" + a300 + "\"", "[" + std::string(255, 'a') + "] name [] voice []"},
        {"2 \"x," + a300 + "\"", "[「" + std::string(251, 'a') + "」] name [x] voice []"},
        {"2 \"x," + Repeat(Sjis("あ"), 200) + "\"", "[「" + Repeat("あ", 125) + "」] name [x] voice []"},
        {"2 \"" + n100 + ",Hi," + v100 + "\"",
         "[「Hi」] name [" + std::string(63, 'n') + "] voice [" + std::string(63, 'v') + "]"},
        {"1 \"Hi," + v100 + "\"", "[Hi] name [] voice [" + std::string(63, 'v') + "]"},
        {"20 u8:0", "names 0..0"},
        {"20 u8:1", "names 0..1"},
        {"20 u8:2", "refused"},
        {"20 u8:255", "refused"},
        {"20", "refused"},
        {"40 u8:255 u8:0 u8:0", "colour 16711680"},
        {"40 u8:1 u8:2 u8:3", "colour 66051"},
        {"40 u8:1 u8:2", "refused"},
        {"60 \"face01\"", "face face01"},
        {"60 \" f02 , x\"", "face f02"},
        {"60 \"" + std::string(19, 'k') + "\"", "face " + std::string(19, 'k')},
        {"60 \"" + std::string(20, 'k') + "\"", "refused"},
        {"61 u8:3", "face window 3"},
        {"61 u8:0", "face window 0"},
        {"61", "refused"},
    };
    // Brackets take two bytes each in Shift-JIS, so a bracketed line has 255 - 4 = 251 bytes left
    // for its text. With two-byte characters 125 fit (250 bytes), as half a character is not kept.
    // Line texts, names and voices that are too long are cut, whereas a face key of 20 bytes is
    // refused outright. A line command without an argument still reads, as an empty line.
    for (const auto& c : cases)
        EXPECT_EQ(Describe(testsupport::AssembledCommand("text " + c.line)), c.decoded) << c.line;
}

// A reader has to check the sub-command itself. The colour command brings three argument bytes,
// more than the single one the name dialog and face window need, so length alone would let it
// through.
TEST(TextArgsTest, ReadersRefuseOtherCommands) {
    const ScriptCommand colour = testsupport::AssembledCommand("text 40 u8:1 u8:1 u8:1");
    NameInputCommand n;
    FaceKeyCommand f;
    FaceWindowCommand w;
    TextLineCommand t;
    EXPECT_EQ(ReadNameInputCommand(colour, &n), 0);
    EXPECT_EQ(ReadFaceKeyCommand(colour, &f), 0);
    EXPECT_EQ(ReadFaceWindowCommand(colour, &w), 0);
    EXPECT_EQ(ReadTextLineCommand(colour, &t), 0);
    TextColourCommand c;
    // The reverse case: a face window command with the three bytes a colour needs is still no
    // colour.
    EXPECT_EQ(ReadTextColourCommand(testsupport::AssembledCommand("text 61 u8:1 u8:1 u8:1"), &c), 0);
}

}  // namespace
