/*
 * Measures, lays out and paints a message box into a 32-bit pixel canvas, without touching windows
 * or input. BoxFont turns Shift-JIS text into widths, wrapped lines and blended glyphs, and every
 * size comes from its cell height through MetricsOf. MeasureBox gives the panel size that
 * LayoutBox centres, shrinks to the area and splits into rectangles, which DrawBox then paints and
 * HitButton tests. The layout keeps byte offsets into the text, not copies, so the same font,
 * content and text width must go through all the steps.
 */
#include "host/window/detail/box_renderer.h"

#include <algorithm>
#include <cstring>

#include "host/sys/sjis.h"

namespace host::window::detail {
namespace {

// Opaque colours, alpha in the top byte and then red, green and blue.
constexpr u32 kPanel = 0xFFF2F2F2u, kBorder = 0xFF2A2A2Au, kCaptionBar = 0xFF2E4F86u, kErrorBar = 0xFF9A2A2Au,
              kCaptionText = 0xFFFFFFFFu, kText = 0xFF141414u, kButtonFace = 0xFFE2E2E2u, kButtonPressed = 0xFFC4C4C4u,
              kButtonEdge = 0xFF7A7A7Au, kFocusRing = 0xFF2F6FD6u;

// Sizes follow the text's cell height, so that a box reads the same at any scale.
struct Metrics {
    // All in pixels. margin is the space left free beside the panel, and is used when the text
    // width is chosen, not when the panel is drawn.
    int pad, captionHeight, lineAdvance, buttonHeight, buttonMinWidth, buttonGap, margin;
};

// The lower limits keep small text from crowding the edges. A cell height of 20 gives pad 15,
// captionHeight 30, lineAdvance 25, buttonHeight 35, buttonMinWidth 100 and buttonGap 10.
Metrics MetricsOf(const BoxFont& font) {
    const int cell = std::max(1, font.CellHeight());
    Metrics m;
    m.pad = std::max(8, cell * 3 / 4);
    m.captionHeight = cell + std::max(8, cell / 2);
    m.lineAdvance = cell + cell / 4;
    m.buttonHeight = cell + cell * 3 / 4;
    m.buttonMinWidth = cell * 5;
    m.buttonGap = std::max(6, cell / 2);
    m.margin = cell;
    return m;
}

// One character of a Shift-JIS text: its code and byte count. A lead byte at
// the very end stands alone.
u32 CharAt(const char* s, size_t i, size_t n, size_t* length) {
    // Plain char may be signed, and a byte above 0x7F would then spread ones through the upper
    // bits of the code.
    const unsigned char b = static_cast<unsigned char>(s[i]);
    if (sys::IsSjisLead(b) && i + 1 < n) {
        *length = 2;
        // The lead byte goes on top, so the bytes 0x81 0x40 become 0x8140, the form the mark table
        // and the font lookups use.
        return u32(b) << 8 | static_cast<unsigned char>(s[i + 1]);
    }
    *length = 1;
    return b;
}

// 0x8140 is the full-width space.
bool IsBlank(u32 code) { return code == ' ' || code == '\t' || code == 0x8140; }

// Printable ASCII, punctuation included, so that "word," moves to the next line as a whole. Other
// characters may be parted from their neighbours anywhere.
bool IsHalfWidthWordChar(u32 code) { return code > ' ' && code < 0x7F; }

// Marks that close a phrase: a line never starts with one.
bool IsClosingMark(u32 code) {
    static const u32 kMarks[] = {
        ')', ']', '}', ',', '.', '!', '?', ':', ';', 0xA1, 0xA3, 0xA4,  // half-width
                                                                        // 。」、
        0x8141, 0x8142, 0x8143, 0x8144, 0x8146, 0x8147, 0x8148, 0x8149, 0x815B, 0x816A, 0x816C, 0x816E, 0x8170, 0x8172,
        0x8174, 0x8176, 0x8178, 0x817A,  // 、。，．：；？！ー and the closing brackets
        0x829F, 0x82A1, 0x82A3, 0x82A5, 0x82A7, 0x82C1, 0x82E1, 0x82E3, 0x82E5,  // small hiragana
        0x8340, 0x8342, 0x8344, 0x8346, 0x8348, 0x8362, 0x8383, 0x8385, 0x8387,  // small katakana
    };
    return std::find(std::begin(kMarks), std::end(kMarks), code) != std::end(kMarks);
}

// Mixes colour over under in proportion to level, per channel and rounding down. Full coverage
// skips the mixing, and the result is opaque in both cases.
u32 Blend(u32 under, u32 colour, u32 level) {
    if (level >= host::font::kGlyphLevels) return colour | 0xFF000000u;
    u32 out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const u32 a = (under >> shift) & 0xFF, b = (colour >> shift) & 0xFF;
        out |= ((a * (host::font::kGlyphLevels - level) + b * level) / host::font::kGlyphLevels) << shift;
    }
    return out;
}

// Rectangles that do not meet, or that have a negative size, give a width or height of 0, so loops
// over the result do not run. The clipping below relies on this.
BoxRect Intersect(const BoxRect& a, const BoxRect& b) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    return BoxRect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// The panel's height around its text: the border, the caption bar, the
// button row and the padding between them.
int Chrome(const Metrics& m) { return 2 + m.captionHeight + 3 * m.pad + m.buttonHeight; }

BoxRect CanvasRect(const Canvas& c) { return BoxRect{0, 0, c.width, c.height}; }

// The label gets one cell height of room on either side. LayoutBox and MeasureBox both take widths
// from here, so the measured row and the placed row agree.
int ButtonWidth(const BoxFont& font, const Metrics& m, const std::string& label) {
    return std::max(m.buttonMinWidth, font.TextWidth(label.data(), label.size()) + 2 * font.CellHeight());
}

}  // namespace

void FillRect(const Canvas& canvas, const BoxRect& r, u32 colour) {
    const BoxRect c = Intersect(r, CanvasRect(canvas));
    for (int y = c.y; y < c.y + c.height; ++y) {
        // pitch counts pixels, not bytes, since pixels is a u32 pointer.
        u32* row = canvas.pixels + size_t(y) * size_t(canvas.pitch);
        std::fill(row + c.x, row + c.x + c.width, colour);
    }
}

void OutlineRect(const Canvas& canvas, const BoxRect& r, u32 colour, int thickness) {
    // The limit lets opposite strips meet in a small rectangle without growing further: at width 5
    // a strip is at most 3 thick.
    const int t = std::min({thickness, r.width / 2 + 1, r.height / 2 + 1});
    if (t <= 0) return;
    FillRect(canvas, BoxRect{r.x, r.y, r.width, t}, colour);
    FillRect(canvas, BoxRect{r.x, r.y + r.height - t, r.width, t}, colour);
    // The side strips leave out the rows already filled above and below. If those rows overlap,
    // the height here turns negative and FillRect draws nothing.
    FillRect(canvas, BoxRect{r.x, r.y + t, t, r.height - 2 * t}, colour);
    FillRect(canvas, BoxRect{r.x + r.width - t, r.y + t, t, r.height - 2 * t}, colour);
}

u32 DimmedColour(u32 argb) {
    // Five eighths of each channel: the picture stays recognisable under the box.
    const u32 rb = ((argb & 0x00FF00FFu) * 5 >> 3) & 0x00FF00FFu;
    // Red and blue share one multiplication because there are eight free bits above each; the mask
    // drops the bits shifted down into a neighbour. A channel of 255 becomes 255 * 5 / 8 = 159.
    const u32 g = ((argb & 0x0000FF00u) * 5 >> 3) & 0x0000FF00u;
    return 0xFF000000u | rb | g;
}

void DimCanvas(const Canvas& canvas) {
    for (int y = 0; y < canvas.height; ++y) {
        u32* row = canvas.pixels + size_t(y) * size_t(canvas.pitch);
        for (int x = 0; x < canvas.width; ++x) row[x] = DimmedColour(row[x]);
    }
}

BoxFont::BoxFont(int cellHeight) {
    host::font::FontDesc desc;
    desc.height = cellHeight;
    font_ = host::font::CreateFont(desc);
    // A font without metrics is given back at once, so a non-null font_ means that metrics_ was
    // filled too.
    if (font_ && !host::font::GetTextMetrics(font_, &metrics_)) {
        host::font::DestroyFont(font_);
        font_ = nullptr;
    }
}

BoxFont::~BoxFont() {
    if (font_) host::font::DestroyFont(font_);
}

int BoxFont::Advance(u32 code) const {
    if (!font_) return 0;
    // A size of 0 and no buffer ask for the metrics alone. When the character has no glyph, the
    // second call fills m with those of '?', so the width matches what DrawText puts in its place.
    host::font::GlyphMetrics m;
    if (host::font::GetGlyph(font_, code, &m, 0, nullptr) == host::font::kGlyphError &&
        host::font::GetGlyph(font_, '?', &m, 0, nullptr) == host::font::kGlyphError)
        return metrics_.aveCharWidth;
    return m.cellIncX;
}

// Line breaks count for nothing, as DrawText skips them too. The range must start at a character's
// first byte, or lead and trail bytes would be paired wrongly.
int BoxFont::TextWidth(const char* sjis, size_t length) const {
    int width = 0;
    for (size_t i = 0, n; i < length; i += n) {
        const u32 code = CharAt(sjis, i, length, &n);
        if (code != '\r' && code != '\n') width += Advance(code);
    }
    return width;
}

// Breaks greedily at maxWidth and at each '\n'. Empty lines between breaks are kept, but a final
// '\n' adds no line after it. With advances of 10 and maxWidth 40, "ab cd" overflows at 'd': the
// cut goes back to just past the blank, giving "ab " with width 20 and then "cd".
std::vector<TextLine> BoxFont::Wrap(const char* sjis, int maxWidth) const {
    std::vector<TextLine> lines;
    if (!sjis) return lines;
    const size_t n = std::strlen(sjis);
    maxWidth = std::max(1, maxWidth);
    // Blanks at the end of a line take no room in its width.
    auto push = [&](size_t begin, size_t end) {
        size_t trimmed = end;
        // Looking at single bytes from the end works here, because a Shift-JIS trail byte is 0x40
        // or higher and cannot be mistaken for one of these.
        while (trimmed > begin && (sjis[trimmed - 1] == ' ' || sjis[trimmed - 1] == '\t' || sjis[trimmed - 1] == '\r'))
            --trimmed;
        lines.push_back(TextLine{begin, end - begin, TextWidth(sjis + begin, trimmed - begin)});
    };

    // begin is where the current line starts, previous where the character before the current one
    // starts.
    size_t begin = 0, previous = 0;
    size_t afterBlank = 0;  // just past the line's last blank, 0 for none
    int width = 0;
    for (size_t i = 0, len; i < n; i += len) {
        const u32 code = CharAt(sjis, i, n, &len);
        if (code == '\n') {
            push(begin, i);
            begin = previous = i + 1;
            afterBlank = 0;
            width = 0;
            continue;
        }
        if (code == '\r') continue;
        const int advance = Advance(code);
        // A blank may hang over the edge rather than open the next line. The test against begin
        // leaves at least one character on a line, so even one wider than maxWidth gets placed.
        if (width + advance > maxWidth && i > begin && !IsBlank(code)) {
            size_t cut = i;
            // A word goes down whole if the line has a blank to break at. A closing mark otherwise
            // takes the character before it along, unless that one opens the line, which would be
            // left empty.
            if (IsHalfWidthWordChar(code) && afterBlank > begin)
                cut = afterBlank;
            else if (IsClosingMark(code) && previous > begin)
                cut = previous;
            push(begin, cut);
            begin = cut;
            afterBlank = 0;
            // The characters between the cut and i have moved to the new line, so their width is
            // counted again there.
            width = TextWidth(sjis + begin, i - begin);
        }
        if (IsBlank(code)) afterBlank = i + len;
        width += advance;
        previous = i;
    }
    if (begin < n) push(begin, n);
    return lines;
}

// Draws on one baseline, whatever line breaks the range holds. The pen moves by the same amounts
// as Advance returns, so text placed by TextWidth ends where expected.
void BoxFont::DrawText(const Canvas& canvas, int x, int baselineY, const char* sjis, size_t length, u32 colour,
                       const BoxRect& clip) const {
    if (!font_ || !sjis) return;
    const BoxRect area = Intersect(clip, CanvasRect(canvas));
    std::vector<u8> bits;
    int pen = x;
    for (size_t i = 0, n; i < length; i += n) {
        u32 code = CharAt(sjis, i, length, &n);
        if (code == '\r' || code == '\n') continue;
        host::font::GlyphMetrics m;
        u32 size = host::font::GetGlyph(font_, code, &m, 0, nullptr);
        if (size == host::font::kGlyphError) {
            code = '?';
            size = host::font::GetGlyph(font_, code, &m, 0, nullptr);
            if (size == host::font::kGlyphError) {
                pen += metrics_.aveCharWidth;
                continue;
            }
        }
        // A glyph without pixels, such as a space, has size 0 and just moves the pen.
        if (size > 0) {
            bits.resize(size);
            host::font::GetGlyph(font_, code, &m, size, bits.data());
            // Glyph rows are padded to a multiple of 4 bytes, one byte for each pixel: a width of
            // 13 takes 16.
            const int pitch = int((m.blackBoxX + 3) & ~3u);
            // originY counts upwards from the baseline, while canvas rows count downwards.
            const int left = pen + m.originX, top = baselineY - m.originY;
            const BoxRect box = Intersect(BoxRect{left, top, int(m.blackBoxX), int(m.blackBoxY)}, area);
            for (int py = box.y; py < box.y + box.height; ++py) {
                u32* row = canvas.pixels + size_t(py) * size_t(canvas.pitch);
                // Offsets are taken from the unclipped top and left, so a glyph cut by the clip
                // still shows its right part.
                const u8* src = bits.data() + size_t(py - top) * size_t(pitch);
                for (int px = box.x; px < box.x + box.width; ++px) {
                    const u32 level = src[px - left];
                    if (level) row[px] = Blend(row[px], colour, level);
                }
            }
        }
        pen += m.cellIncX;
    }
}

// A picture 720 high gives 20; one of 480 gives 13, raised to 14.
int BoxCellHeight(int pictureHeight) { return std::clamp(pictureHeight / 36, 14, 32); }

int BoxTextWidth(const BoxFont& font, int areaWidth) {
    const Metrics m = MetricsOf(font);
    // At most 34 cell heights, to keep lines readable on wide pictures. With a cell height of 14,
    // an area 640 wide leaves 592, cut to 476.
    return std::clamp(areaWidth - 2 * (m.pad + m.margin), font.CellHeight(), font.CellHeight() * 34);
}

// Gives the panel size before it is fitted to any area. Empty text still gets the height of one
// line.
void MeasureBox(const BoxFont& font, const BoxContent& content, int textWidth, int* width, int* height) {
    const Metrics m = MetricsOf(font);
    const std::vector<TextLine> lines = font.Wrap(content.text.c_str(), textWidth);
    int inner = font.CellHeight() * 12;
    for (const TextLine& l : lines) inner = std::max(inner, l.width);
    // A caption can widen the panel no further than textWidth, and DrawBox clips the rest. The
    // buttons below have no such limit.
    inner = std::max(inner, std::min(textWidth, font.TextWidth(content.caption.data(), content.caption.size())));
    int buttons = 0;
    for (size_t i = 0; i < content.labels.size(); ++i)
        buttons += ButtonWidth(font, m, content.labels[i]) + (i ? m.buttonGap : 0);
    inner = std::max(inner, buttons);
    *width = inner + 2 * m.pad;
    *height = Chrome(m) + int(std::max<size_t>(1, lines.size())) * m.lineAdvance;
}

// In a window of the box's own the area is the size MeasureBox returned for the same textWidth, so
// the panel fills it exactly.
BoxLayout LayoutBox(const BoxFont& font, const BoxContent& content, int areaWidth, int areaHeight, int textWidth) {
    const Metrics m = MetricsOf(font);
    BoxLayout out;
    out.lineAdvance = m.lineAdvance;
    int width = 0, height = 0;
    MeasureBox(font, content, textWidth, &width, &height);
    out.lines = font.Wrap(content.text.c_str(), textWidth);

    const int chrome = Chrome(m);
    if (height > areaHeight) {
        // Text that is too tall loses lines from its end, so the buttons keep their room. With a
        // cell height of 20 the chrome is 112, so an area 200 high keeps (200 - 112) / 25 = 3
        // lines.
        const size_t fit = size_t(std::max(0, (areaHeight - chrome) / m.lineAdvance));
        if (fit < out.lines.size()) out.lines.resize(fit);
        height = chrome + int(std::max<size_t>(1, out.lines.size())) * m.lineAdvance;
    }
    width = std::min(width, std::max(1, areaWidth));
    height = std::min(height, std::max(1, areaHeight));
    out.panel = BoxRect{std::max(0, (areaWidth - width) / 2), std::max(0, (areaHeight - height) / 2), width, height};
    const BoxRect& p = out.panel;
    out.captionBar = BoxRect{p.x + 1, p.y + 1, std::max(0, p.width - 2), m.captionHeight};
    const int textTop = p.y + 1 + m.captionHeight + m.pad;
    out.textArea = BoxRect{p.x + m.pad, textTop, std::max(0, p.width - 2 * m.pad),
                           std::max(0, p.y + p.height - m.pad - m.buttonHeight - m.pad - textTop)};

    int total = 0;
    std::vector<int> widths;
    for (const std::string& label : content.labels) {
        widths.push_back(ButtonWidth(font, m, label));
        total += widths.back();
    }
    if (!widths.empty()) total += m.buttonGap * int(widths.size() - 1);
    int x = p.x + (p.width - total) / 2;
    // The row hangs from the panel's bottom edge, not from the last line of text.
    const int y = p.y + p.height - m.pad - m.buttonHeight;
    for (int w : widths) {
        out.buttons.push_back(BoxRect{x, y, w, m.buttonHeight});
        x += w + m.buttonGap;
    }
    return out;
}

// Takes frame pixels, not client ones. Buttons stand in the order of content.labels, so the index
// also fits the button list the labels were made from; the gaps between them give -1.
int HitButton(const BoxLayout& layout, int x, int y) {
    for (size_t i = 0; i < layout.buttons.size(); ++i)
        if (layout.buttons[i].Contains(x, y)) return int(i);
    return -1;
}

void DrawButton(const BoxFont& font, const Canvas& canvas, const BoxRect& r, const std::string& label, bool focused,
                bool pressed) {
    FillRect(canvas, r, pressed ? kButtonPressed : kButtonFace);
    OutlineRect(canvas, r, kButtonEdge, 1);
    // The ring lies just inside the edge, on the second and third pixel. The label's clip starts
    // at the fourth, so a long label cannot paint over it.
    if (focused) OutlineRect(canvas, BoxRect{r.x + 1, r.y + 1, r.width - 2, r.height - 2}, kFocusRing, 2);
    const int textWidth = font.TextWidth(label.data(), label.size());
    // A pressed button's label moves one pixel right and down, to look pushed in.
    const int x = r.x + (r.width - textWidth) / 2 + (pressed ? 1 : 0);
    const int baseline = r.y + (r.height - font.CellHeight()) / 2 + font.Ascent() + (pressed ? 1 : 0);
    font.DrawText(canvas, x, baseline, label.data(), label.size(), kText,
                  BoxRect{r.x + 3, r.y + 3, r.width - 6, r.height - 6});
}

// Paints from back to front, since glyph edges are blended with whatever is already on the canvas.
// A focus or pressed of -1 marks no button.
void DrawBox(const BoxFont& font, const BoxContent& content, const BoxLayout& layout, int focus, int pressed,
             const Canvas& canvas) {
    const Metrics m = MetricsOf(font);
    FillRect(canvas, layout.panel, kPanel);
    OutlineRect(canvas, layout.panel, kBorder, 1);

    const BoxRect& bar = layout.captionBar;
    FillRect(canvas, bar, content.error ? kErrorBar : kCaptionBar);
    const int captionBaseline = bar.y + (bar.height - font.CellHeight()) / 2 + font.Ascent();
    font.DrawText(canvas, bar.x + m.pad, captionBaseline, content.caption.data(), content.caption.size(), kCaptionText,
                  BoxRect{bar.x + m.pad, bar.y, bar.width - 2 * m.pad, bar.height});

    const BoxRect& t = layout.textArea;
    for (size_t i = 0; i < layout.lines.size(); ++i) {
        const TextLine& l = layout.lines[i];
        const int baseline =
            t.y + int(i) * layout.lineAdvance + (layout.lineAdvance - font.CellHeight()) / 2 + font.Ascent();
        // The offset counts from the text the layout was made of; other text in content would put
        // it in the wrong place.
        font.DrawText(canvas, t.x, baseline, content.text.data() + l.begin, l.length, kText, t);
    }

    for (size_t i = 0; i < layout.buttons.size() && i < content.labels.size(); ++i)
        DrawButton(font, canvas, layout.buttons[i], content.labels[i], int(i) == focus, int(i) == pressed);
}

}  // namespace host::window::detail
