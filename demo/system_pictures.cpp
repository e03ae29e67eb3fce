/*
 * Draws the selection cells, the message panes and the yes/no buttons as pictures with alpha. Pane
 * lays down a rounded box first, then text or a drawn mark is blended on top of it. Text goes from
 * UTF-8 through Shift-JIS codes to glyph bitmaps of the host font layer, whose coverage values
 * Blend mixes into the pixels. Buttons and selection cells share one table of looks, indexed by
 * state, so the two stay alike.
 */
#include "demo/system_pictures.h"

#include <algorithm>
#include <cmath>

#include "host/font/font.h"
#include "host/sys/sjis.h"

namespace demo {

namespace {

using testsupport::Argb;
using testsupport::GrpSource;
using testsupport::SolidPicture;

// A rounded pane inside (x, y, w, h): fill, a border of `border` pixels.
void Pane(GrpSource& pic, int x0, int y0, int w, int h, u32 fill, u32 border, int borderWidth) {
    constexpr int kRadius = 8;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // dx and dy measure how far a pixel lies beyond the centre of the nearest corner's
            // circle and are 0 in the straight parts. Pixel (0, 0) gives about 11.3, over the
            // radius, and is left untouched; (0, 8) gives exactly 8 and is painted. The pane must
            // lie inside the picture, as the index is not checked.
            const int dx = std::max({kRadius - x, x - (w - 1 - kRadius), 0});
            const int dy = std::max({kRadius - y, y - (h - 1 - kRadius), 0});
            const double d = std::sqrt(double(dx * dx + dy * dy));
            if (d > kRadius) continue;
            const int edge = std::min(std::min(x, y), std::min(w - 1 - x, h - 1 - y));
            const bool onBorder = edge < borderWidth || d > kRadius - borderWidth;
            pic.pixels[size_t(y0 + y) * pic.width + x0 + x] = onBorder ? border : fill;
        }
}

// Coverage runs from 0 to 64, and larger values count as 64. With 32, a channel of 100 under 200
// becomes 150.
void Blend(GrpSource& pic, int x, int y, u32 rgb, int coverage) {
    if (x < 0 || y < 0 || x >= pic.width || y >= pic.height || coverage <= 0) return;
    u32& p = pic.pixels[size_t(y) * pic.width + x];
    const int a = std::min(coverage, 64);
    auto mix = [&](int shift) {
        const int under = int(p >> shift & 0xFF), over = int(rgb >> shift & 0xFF);
        return u32((under * (64 - a) + over * a) / 64) << shift;
    };
    // Alpha can only rise: half coverage gives 127, so a pane at 220 stays at 220, while full
    // coverage makes the pixel opaque.
    const u32 alpha = std::max(p >> 24, u32(a * 255 / 64));
    p = alpha << 24 | mix(16) | mix(8) | mix(0);
}

// The Shift-JIS character codes of a UTF-8 text.
std::vector<u32> CharCodes(const char* utf8) {
    const std::string sjis = host::sys::Utf8ToSjis(utf8);
    std::vector<u32> codes;
    for (size_t i = 0; i < sjis.size(); ++i) {
        const u8 lead = u8(sjis[i]);
        // Bytes between the two ranges, such as half-width katakana, are characters of their own.
        // The four bytes of "はい" become the two codes 0x82CD and 0x82A2.
        const bool twoBytes = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC);
        if (twoBytes && i + 1 < sjis.size()) {
            codes.push_back(u32(lead) << 8 | u8(sjis[++i]));
        } else {
            codes.push_back(lead);
        }
    }
    return codes;
}

// The text centred on (centreX, centreY) in the demo's gothic; false when no
// font can be had.
bool DrawCentredText(GrpSource& pic, int centreX, int centreY, const char* utf8, int height, u32 rgb) {
    host::font::FontDesc desc;
    desc.height = height;
    host::font::FontHandle font = host::font::CreateFont(desc);
    // Leaves before anything is drawn, so the caller can put a mark on the bare pane.
    if (!font) return false;
    host::font::TextMetrics metrics;
    host::font::GetTextMetrics(font, &metrics);
    const std::vector<u32> codes = CharCodes(utf8);
    int width = 0;
    // Measures the line first, skipping the same failed glyphs as the drawing loop below; if the
    // two differed, the text would sit off centre.
    for (u32 code : codes) {
        host::font::GlyphMetrics g;
        if (host::font::GetGlyph(font, code, &g, 0, nullptr) != host::font::kGlyphError) width += g.cellIncX;
    }
    int penX = centreX - width / 2;
    const int baseline = centreY - metrics.height / 2 + metrics.ascent;
    std::vector<u8> bitmap;
    for (u32 code : codes) {
        host::font::GlyphMetrics g;
        // A first call without a buffer gives the size and metrics, a second fetches the bitmap. A
        // size of 0 draws nothing but still advances the pen.
        const u32 size = host::font::GetGlyph(font, code, &g, 0, nullptr);
        if (size == host::font::kGlyphError) continue;
        bitmap.assign(std::max<u32>(size, 1), 0);
        if (size > 0) host::font::GetGlyph(font, code, &g, size, bitmap.data());
        // Bitmap rows are padded to a multiple of four bytes: a glyph 13 wide has rows of 16.
        const u32 stride = (g.blackBoxX + 3) & ~3u;
        for (u32 y = 0; size > 0 && y < g.blackBoxY; ++y)
            for (u32 x = 0; x < g.blackBoxX; ++x)
                Blend(pic, penX + g.originX + int(x), baseline - g.originY + int(y), rgb, bitmap[y * stride + x]);
        penX += g.cellIncX;
    }
    host::font::DestroyFont(font);
    return true;
}

// Each cell a pane, lighter when the mouse is over it and pressed in.
struct CellLook {
    u32 fill, border, text;
};
// The order is normal, hover, pressed, because the drawing loops use the cell or row number as the
// index.
constexpr CellLook kCellLooks[3] = {
    {Argb(220, 24, 32, 70), Argb(240, 170, 180, 220), 0xE8ECFF},
    {Argb(235, 60, 80, 150), Argb(255, 240, 225, 170), 0xFFFFFF},
    {Argb(245, 120, 100, 40), Argb(255, 255, 240, 190), 0xFFF4D0},
};

// Three cells of width x height stacked: normal, hover, pressed.
GrpSource SelectItem() {
    GrpSource pic = SolidPicture(kSelectWidth, kSelectHeight * 3);
    for (int cell = 0; cell < 3; ++cell)
        Pane(pic, 0, cell * kSelectHeight, kSelectWidth, kSelectHeight, kCellLooks[cell].fill, kCellLooks[cell].border,
             2);
    return pic;
}

// A ring or a cross where no font gives the words.
void Mark(GrpSource& pic, int cx, int cy, bool yes, u32 rgb) {
    for (int y = -12; y <= 12; ++y)
        for (int x = -12; x <= 12; ++x) {
            const double r = std::sqrt(double(x * x + y * y));
            // The ring covers radii between 8.4 and 11.6, which fits the loop's reach of 12; the
            // cross is two diagonals.
            const bool on = yes ? std::fabs(r - 10) < 1.6 : (std::abs(x - y) < 2 || std::abs(x + y) < 2);
            if (on) Blend(pic, cx + x, cy + y, rgb, 64);
        }
}

// The yes cell at (0, 0) and the no cell beside it, a row per state.
GrpSource MessageButtons() {
    const int w = kMessageButtonWidth, h = kMessageButtonHeight;
    GrpSource pic = SolidPicture(w * 2, h * 3);
    const char* words[2] = {"はい", "いいえ"};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 2; ++col) {
            const CellLook& look = kCellLooks[row];
            Pane(pic, col * w, row * h, w, h, look.fill, look.border, 2);
            const int cx = col * w + w / 2, cy = row * h + h / 2;
            if (!DrawCentredText(pic, cx, cy, words[col], 22, look.text)) Mark(pic, cx, cy, col == 0, look.text);
        }
    return pic;
}

// The question's pane, its words above where the buttons come.
GrpSource MessageBase(const char* utf8) {
    GrpSource pic = SolidPicture(kMessageWidth, kMessageHeight);
    Pane(pic, 0, 0, kMessageWidth, kMessageHeight, Argb(235, 18, 24, 52), Argb(250, 210, 215, 235), 3);
    // The result is ignored: without a font the pane stays blank, and no mark replaces the words.
    DrawCentredText(pic, kMessageWidth / 2, kMessageButtonY / 2 + 4, utf8, 24, 0xFFFFFF);
    return pic;
}

}  // namespace

std::vector<SystemPicture> SystemPictures() {
    return {{"sys_select", SelectItem()},
            {"sys_message_base_01", MessageBase("ゲームを終了しますか？")},
            {"sys_message_base_06", MessageBase("クイックセーブしました")},
            {"sys_message_button", MessageButtons()}};
}

}  // namespace demo
