/*
 * Tests a message box drawn in software, from wrapping its Shift-JIS text to the pixels of its
 * buttons. LayoutBox turns the content into rectangles and wrapped lines for a picture of a given
 * size, and the tests pass that one layout to HitButton and DrawBox. The wrapping tests measure in
 * the font's own advances, found in SetUp, so they do not depend on the exact width of a glyph.
 */
#include "host/window/detail/box_renderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hd = host::window::detail;

namespace {

// "あいうえお" and friends, two bytes each.
const char kA[] = "\x82\xa0", kI[] = "\x82\xa2", kU[] = "\x82\xa4", kE[] = "\x82\xa6", kO[] = "\x82\xa8";
const char kMaru[] = "\x81\x42";  // 。
// "終了してもよろしいですか？"
const char kQuestion[] =
    "\x8f\x49\x97\xb9\x82\xb5\x82\xc4\x82\xe0\x82\xe6\x82\xeb\x82\xb5\x82\xa2\x82\xc5\x82\xb7\x82\xa9\x81\x48";

// googletest makes a new fixture for each test, so no test sees another's font. A failed ASSERT in
// SetUp skips the test body, which keeps the tests from running with advances of zero.
class BoxRendererTest : public ::testing::Test {
protected:
    BoxRendererTest() : font(16) {}
    void SetUp() override {
        ASSERT_TRUE(font.ok());
        half = font.Advance('a');
        full = font.Advance(0x82a0);
        ASSERT_GT(half, 0);
        ASSERT_GT(full, half);
    }

    // The wrapped lines as strings, without the blanks and "\r" that end them.
    std::vector<std::string> Lines(const std::string& text, int maxWidth) {
        std::vector<std::string> out;
        for (const hd::TextLine& l : font.Wrap(text.c_str(), maxWidth)) {
            // substr would quietly shorten a line that ran past the end of the text, so the range
            // is checked first.
            EXPECT_LE(l.begin + l.length, text.size());
            std::string s = text.substr(l.begin, l.length);
            while (!s.empty() && (s.back() == ' ' || s.back() == '\r')) s.pop_back();
            out.push_back(s);
        }
        return out;
    }

    static hd::BoxContent Content(const std::string& text, std::vector<std::string> labels) {
        hd::BoxContent c;
        c.caption = "\x8a\x6d\x94\x46";  // 確認
        c.text = text;
        c.labels = std::move(labels);
        return c;
    }

    hd::BoxFont font;
    // Advances in pixels of a one-byte and a two-byte character; zero until SetUp has checked the
    // font.
    int half = 0, full = 0;
};

// Taking a two-byte character as two cells, five cells hold two of them and leave the odd cell
// empty. With six cells three would fit, but the closing mark would then open the next line, so
// the third moves down with it. In "abc def ghi" at seven cells the first two words fill the line
// exactly.
TEST_F(BoxRendererTest, WrapsAtBreaksBlanksAndWidthsWithoutSplittingCharacters) {
    const std::string aiueo = std::string(kA) + kI + kU + kE + kO;
    const struct {
        const char* what;
        std::string text;
        int halves;  // the width allowed, in half-width cells
        // Compared after Lines has removed trailing blanks. An empty text expects no line at all,
        // while an empty line between two breaks counts as one.
        std::vector<std::string> lines;
    } cases[] = {
        {"fits", "abc", 10, {"abc"}},
        {"newline", "ab\ncd", 10, {"ab", "cd"}},
        {"CR LF", "ab\r\ncd", 10, {"ab", "cd"}},
        {"empty lines kept", "a\n\nb", 10, {"a", "", "b"}},
        {"half-width words move whole", "abc def ghi", 7, {"abc def", "ghi"}},
        {"a word longer than the line is cut", "abcdefghij", 4, {"abcd", "efgh", "ij"}},
        {"two-byte characters stay whole", aiueo, 5, {std::string(kA) + kI, std::string(kU) + kE, kO}},
        {"a closing mark takes the character before it along",
         std::string(kA) + kI + kU + kMaru,
         6,
         {std::string(kA) + kI, std::string(kU) + kMaru}},
        {"too narrow for one character: one per line", std::string(kA) + kI, 1, {kA, kI}},
        {"a lead byte at the very end stands alone", "ab\x82", 10, {"ab\x82"}},
        {"nothing", "", 10, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Lines(c.text, c.halves * half), c.lines) << c.what;
    }
}

TEST_F(BoxRendererTest, NoWrappedLineIsWiderThanAllowed) {
    std::string text;
    for (int i = 0; i < 12; ++i) text += std::string(kQuestion) + " Some words, in between. ";
    // The narrowest width is about six half-width cells, so even the eight characters of
    // "between." have to be cut.
    for (int width : {3 * full, 10 * full + half, 21 * full}) {
        const std::vector<hd::TextLine> lines = font.Wrap(text.c_str(), width);
        ASSERT_GT(lines.size(), 3u) << width;
        // End of the line before. The next line must begin right there, so a blank at a break
        // belongs to the line it ends and no byte is lost or taken twice.
        size_t covered = 0;
        for (const hd::TextLine& l : lines) {
            EXPECT_LE(l.width, width);
            EXPECT_EQ(l.begin, covered) << "lines follow each other";
            // A line's length counts the blank that ends it but its width does not: "abc " is four
            // bytes long and three cells wide. The text has no two blanks in a row, so taking off
            // one is enough.
            EXPECT_EQ(l.width, font.TextWidth(text.c_str() + l.begin, l.length) -
                                   (text[l.begin + l.length - 1] == ' ' ? half : 0));
            covered = l.begin + l.length;
        }
        EXPECT_EQ(covered, text.size());
    }
}

TEST_F(BoxRendererTest, LayoutCentresTheBoxAndItsButtonsAndHitTestsThem) {
    const hd::BoxContent content = Content(kQuestion, {"\x82\xcd\x82\xa2", "\x82\xa2\x82\xa2\x82\xa6", "Cancel"});
    for (auto [w, h] : {std::pair{800, 600}, std::pair{640, 480}, std::pair{1280, 720}}) {
        const hd::BoxLayout l = hd::LayoutBox(font, content, w, h, hd::BoxTextWidth(font, w));
        const hd::BoxRect& p = l.panel;
        // This is the left margin less the right one. They may differ by one pixel when the space
        // left over is odd: a panel 301 wide in 800 sits at 249 with 250 on its right, which gives
        // -1.
        EXPECT_LE(std::abs(2 * p.x + p.width - w), 1) << w;
        EXPECT_LE(std::abs(2 * p.y + p.height - h), 1) << w;
        ASSERT_EQ(l.lines.size(), 1u);
        EXPECT_GE(l.textArea.x, p.x);
        EXPECT_LE(l.textArea.x + l.lines[0].width, p.x + p.width);
        // The text may start on the row directly below the caption bar, but not on its last row.
        EXPECT_GT(l.textArea.y, l.captionBar.y + l.captionBar.height - 1);

        ASSERT_EQ(l.buttons.size(), 3u);
        const int left = l.buttons.front().x, right = l.buttons.back().x + l.buttons.back().width;
        EXPECT_LE(std::abs((left - p.x) - (p.x + p.width - right)), 1) << "the row is centred";
        for (size_t i = 0; i < 3; ++i) {
            const hd::BoxRect& b = l.buttons[i];
            EXPECT_EQ(b.y, l.buttons[0].y);
            EXPECT_GE(b.y, l.textArea.y + l.textArea.height);
            EXPECT_LE(b.y + b.height, p.y + p.height);
            if (i) {
                EXPECT_GT(b.x, l.buttons[i - 1].x + l.buttons[i - 1].width) << "a gap between buttons";
            }
            EXPECT_EQ(hd::HitButton(l, b.x + b.width / 2, b.y + b.height / 2), int(i));
            EXPECT_EQ(hd::HitButton(l, b.x, b.y), int(i));
            EXPECT_EQ(hd::HitButton(l, b.x + b.width, b.y), -1) << "the right edge is outside";
        }
        EXPECT_EQ(hd::HitButton(l, l.buttons[0].x - 1, l.buttons[0].y), -1);
        EXPECT_EQ(hd::HitButton(l, l.buttons[0].x, l.buttons[0].y - 1), -1);
        // A point on the panel that lies on no button answers -1, just like one beside a button.
        EXPECT_EQ(hd::HitButton(l, p.x + 2, p.y + 2), -1);
    }
}

TEST_F(BoxRendererTest, LongTextsWrapInsideTheBoxAndAreCutToTheArea) {
    std::string text;
    for (int i = 0; i < 40; ++i) text += kQuestion;
    const hd::BoxContent content = Content(text, {"OK"});

    hd::BoxLayout wide = hd::LayoutBox(font, content, 800, 600, hd::BoxTextWidth(font, 800));
    EXPECT_GT(wide.lines.size(), 3u);
    EXPECT_LE(wide.panel.width, 800 - 2 * 16) << "a margin of the picture stays around the box";
    for (const hd::TextLine& l : wide.lines) EXPECT_LE(wide.textArea.x + l.width, wide.panel.x + wide.panel.width);
    EXPECT_LE(int(wide.lines.size()) * wide.lineAdvance, wide.textArea.height);

    // A small picture keeps the box inside it and only the lines that fit.
    hd::BoxLayout small = hd::LayoutBox(font, content, 320, 200, hd::BoxTextWidth(font, 320));
    EXPECT_GE(small.panel.x, 0);
    EXPECT_GE(small.panel.y, 0);
    EXPECT_LE(small.panel.y + small.panel.height, 200);
    EXPECT_LE(small.panel.x + small.panel.width, 320);
    // Wrapping the whole text at the same width gives the full number of lines, so a smaller count
    // here shows that lines were left out.
    EXPECT_LT(small.lines.size(), font.Wrap(text.c_str(), hd::BoxTextWidth(font, 320)).size());
    EXPECT_LE(int(small.lines.size()) * small.lineAdvance, small.textArea.height);
    EXPECT_LE(small.buttons[0].y + small.buttons[0].height, small.panel.y + small.panel.height);
}

TEST_F(BoxRendererTest, AnAreaOfTheMeasuredSizeIsFilledExactly) {
    const std::string text = std::string(kQuestion) + "\n" + kQuestion + kQuestion + kQuestion + " and more words";
    const hd::BoxContent content = Content(text, {"OK", "Cancel"});
    const int textWidth = hd::BoxTextWidth(font, 1920);
    int w = 0, h = 0;
    hd::MeasureBox(font, content, textWidth, &w, &h);
    // The layout gets the same text width as the measuring did, not one worked out from w. Another
    // width could wrap the text into a different number of lines, and the measured height would no
    // longer match.
    const hd::BoxLayout l = hd::LayoutBox(font, content, w, h, textWidth);
    EXPECT_EQ(l.panel.x, 0);
    EXPECT_EQ(l.panel.y, 0);
    EXPECT_EQ(l.panel.width, w);
    EXPECT_EQ(l.panel.height, h);
    EXPECT_EQ(l.lines.size(), font.Wrap(text.c_str(), textWidth).size());
}

TEST_F(BoxRendererTest, DrawingInksTheTextAndLeavesThePictureOutsideDimmedOnly) {
    const int w = 640, h = 480;
    std::vector<u32> picture(size_t(w) * h), canvasPixels;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            picture[size_t(y) * w + x] = 0xFF000000u | u32(x & 0xFF) << 16 | u32(y & 0xFF) << 8 | 0x9C;
    canvasPixels = picture;
    const hd::Canvas canvas{canvasPixels.data(), w, h, w};
    const hd::BoxContent content = Content(kQuestion, {"\x82\xcd\x82\xa2", "\x82\xa2\x82\xa2\x82\xa6"});
    const hd::BoxLayout l = hd::LayoutBox(font, content, w, h, hd::BoxTextWidth(font, w));
    // Dimming has to come before drawing: it is given the whole canvas and no box to spare, so
    // afterwards it would darken the box too.
    hd::DimCanvas(canvas);
    hd::DrawBox(font, content, l, 0, -1, canvas);

    int outside = 0, inked = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const u32 p = canvasPixels[size_t(y) * w + x];
            if (!l.panel.Contains(x, y)) {
                // The untouched copy of the picture gives the expected colour. ASSERT stops at the
                // first wrong pixel instead of reporting thousands.
                ASSERT_EQ(p, hd::DimmedColour(picture[size_t(y) * w + x])) << x << "," << y;
                ++outside;
            } else if (l.textArea.Contains(x, y) && (p & 0xFF) < 0x80) {
                ++inked;
            }
        }
    EXPECT_GT(outside, w * h / 2);
    // Thirteen kanji and kana leave far more than a few stray pixels.
    EXPECT_GT(inked, 13 * 20);

    // Dimming darkens and makes opaque.
    EXPECT_EQ(hd::DimmedColour(0x00FFFFFFu) >> 24, 0xFFu);
    EXPECT_LT(hd::DimmedColour(0xFFFFFFFFu) & 0xFF, 0xFFu);
    EXPECT_GT(hd::DimmedColour(0xFFFFFFFFu) & 0xFF, 0x80u);
}

TEST_F(BoxRendererTest, FocusAndPressShowOnTheButtonThatHasThem) {
    const int w = 400, h = 300;
    const hd::BoxContent content = Content("?", {"OK", "Cancel"});
    const hd::BoxLayout l = hd::LayoutBox(font, content, w, h, hd::BoxTextWidth(font, w));
    // Starts from a fresh black buffer with the same layout, so two results can differ only
    // through focus and press.
    auto draw = [&](int focus, int pressed) {
        std::vector<u32> px(size_t(w) * h, 0xFF000000u);
        hd::DrawBox(font, content, l, focus, pressed, hd::Canvas{px.data(), w, h, w});
        return px;
    };
    auto region = [&](const std::vector<u32>& px, const hd::BoxRect& r) {
        std::vector<u32> out;
        for (int y = r.y; y < r.y + r.height; ++y)
            for (int x = r.x; x < r.x + r.width; ++x) out.push_back(px[size_t(y) * w + x]);
        return out;
    };
    // The last two both have the focus on the second button, so what differs between them comes
    // from the press alone; -1 means that no button is pressed.
    const auto first = draw(0, -1), second = draw(1, -1), pressed = draw(1, 1);
    EXPECT_NE(region(first, l.buttons[0]), region(second, l.buttons[0]));
    EXPECT_NE(region(first, l.buttons[1]), region(second, l.buttons[1]));
    EXPECT_NE(region(second, l.buttons[1]), region(pressed, l.buttons[1]));
    EXPECT_EQ(region(second, l.buttons[0]), region(pressed, l.buttons[0]));
    EXPECT_EQ(region(first, l.textArea), region(second, l.textArea));
}

}  // namespace
