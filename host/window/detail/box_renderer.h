// Draws message boxes into A8R8G8B8 pixel buffers with host/font glyphs: the
// picture under the box dimmed, a panel with a caption bar, wrapped Shift-JIS
// text and a row of buttons, one of them in focus. Layout and hit tests are
// kept apart from drawing, so that a modal loop can ask where a click landed,
// and the pieces (text, buttons, caption bar) serve the dialogs as well.
// Internal to host/window.
#pragma once
#include <string>
#include <vector>

#include "host/font/font.h"
#include "host/sys/types.h"

namespace host::window::detail {

struct BoxRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool Contains(int px, int py) const { return px >= x && py >= y && px < x + width && py < y + height; }
};

// Pixels drawn into: A8R8G8B8, `pitch` pixels from one row to the next.
struct Canvas {
    u32* pixels = nullptr;
    int width = 0, height = 0, pitch = 0;
};

void FillRect(const Canvas& canvas, const BoxRect& r, u32 colour);
// An outline `thickness` pixels wide, inside r.
void OutlineRect(const Canvas& canvas, const BoxRect& r, u32 colour, int thickness);
// Darkens every pixel a little, alpha made opaque: the picture under a box.
void DimCanvas(const Canvas& canvas);
u32 DimmedColour(u32 argb);

// One line of wrapped text: a byte range of the text it came from.
struct TextLine {
    size_t begin = 0, length = 0;
    int width = 0;
};

// Text measured and drawn with one font of the default Japanese face.
class BoxFont {
public:
    explicit BoxFont(int cellHeight);
    ~BoxFont();
    BoxFont(const BoxFont&) = delete;
    BoxFont& operator=(const BoxFont&) = delete;

    // False when no font could be made: nothing can be drawn.
    bool ok() const { return font_ != nullptr; }
    int CellHeight() const { return metrics_.height; }
    int Ascent() const { return metrics_.ascent; }
    // Advance of a Shift-JIS character code; a code without a glyph takes '?''s.
    int Advance(u32 code) const;
    int TextWidth(const char* sjis, size_t length) const;
    // Lines no wider than maxWidth: "\n" (or "\r\n") ends one, a character that
    // does not fit starts the next, after the last blank where a half-width word
    // would be cut, and a closing mark never starts a line. Two-byte characters
    // stay whole; every line but an empty one holds at least one character.
    std::vector<TextLine> Wrap(const char* sjis, int maxWidth) const;
    // The text with its baseline at y, clipped to clip and to the canvas.
    void DrawText(const Canvas& canvas, int x, int baselineY, const char* sjis, size_t length, u32 colour,
                  const BoxRect& clip) const;

private:
    host::font::FontHandle font_ = nullptr;
    host::font::TextMetrics metrics_;
};

// The cell height of box text for a picture of this height.
int BoxCellHeight(int pictureHeight);

// What a box shows. Labels and texts are Shift-JIS.
struct BoxContent {
    std::string caption, text;
    std::vector<std::string> labels;
    bool error = false;  // an error box: its caption bar is coloured as one
};

struct BoxLayout {
    BoxRect panel, captionBar, textArea;
    std::vector<TextLine> lines;  // those that fit; a text too long for the area is cut
    std::vector<BoxRect> buttons;
    int lineAdvance = 0;
};

// The widest text of a box inside an area this wide, a margin of the area left
// around the box; never more than a comfortable reading width.
int BoxTextWidth(const BoxFont& font, int areaWidth);
// The panel's size on its own, its text wrapped at most textWidth wide.
void MeasureBox(const BoxFont& font, const BoxContent& content, int textWidth, int* width, int* height);
// The box centred on an area of this size, its text wrapped at most textWidth
// wide; lines that do not fit the area's height are left out. An area of the
// size MeasureBox gave for the same textWidth is filled exactly.
BoxLayout LayoutBox(const BoxFont& font, const BoxContent& content, int areaWidth, int areaHeight, int textWidth);
// The button under a point, -1 for none.
int HitButton(const BoxLayout& layout, int x, int y);

// A button face with its label centred; focus draws a ring, pressed a darker face.
void DrawButton(const BoxFont& font, const Canvas& canvas, const BoxRect& r, const std::string& label, bool focused,
                bool pressed);
// The panel, caption, text and buttons over whatever the canvas holds.
// pressed is the button held down under the mouse, -1 for none.
void DrawBox(const BoxFont& font, const BoxContent& content, const BoxLayout& layout, int focus, int pressed,
             const Canvas& canvas);

}  // namespace host::window::detail
