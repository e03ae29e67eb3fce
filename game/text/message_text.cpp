/*
 * Turns a script's message into a laid-out page and reveals it step by step.
 * ExpandNamePlaceholders puts the player names into the text, LayoutTextLines breaks it into lines
 * by the class of each column, and the pixel width of each line is stored for Reveal, which is
 * called repeatedly until it returns 1. The column classes come from SetLineBreakParams and the
 * widths from fontSize, so a change to either affects only pages laid out afterwards. Text is
 * Shift_JIS, and columns and lengths count bytes, two for a full-width character.
 */
#include "game/text/message_text.h"

#include <cstring>

#include "engine/platform/text_utils.h"

const char kDefaultMessageFont[] = "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e";

namespace {

const char kFullWidthSpace[] = "\x81\x40";
// "＄α" .. "＄ε": the "＄" and the Greek letter's trail byte of each slot.
const char kPlaceholderLead[] = "\x81\x90\x83";
constexpr unsigned char kPlaceholderFirstTrail = 0xBF;

// "　", "「", "『", "（": a line may open with these instead of an indent.
const char* const kLineOpeners[] = {"\x81\x40", "\x81\x75", "\x81\x77", "\x81\x69"};
// Characters that may not begin a line, kept on its back columns.
const char* const kLineBackChars[] = {
    "\x81\x76", "\x81\x78", "\x81\x6a", "\x81\x40", "\x81\x41", "\x81\x42", "\x81\x49",
    "\x81\x48", "\x81\x4a", "\x82\xc1", "\x82\x9f", "\x82\xa1", "\x82\xa3", "\x82\xa5",
    "\x82\xa7", "\x82\xe1", "\x82\xe3", "\x82\xe5", "\x81\x60", "\x81\x5b",
};
// "」", "』", "）".
const char* const kClosingBrackets[] = {"\x81\x76", "\x81\x78", "\x81\x6a"};

// Pixels that one call of Reveal adds to a line, by textSpeed. kTextSpeedMax has no entry because
// it shows the whole page at once.
constexpr u32 kRevealSteps[] = {1, 2, 4, 6, 8, 12, 16, 32, 100};

// Compares whole strings, so the character must be zero-terminated; hence the three bytes of
// pending in LayoutTextLines.
template <size_t N>
bool IsOneOf(const char* character, const char* const (&set)[N]) {
    for (const char* candidate : set)
        if (std::strcmp(character, candidate) == 0) return true;
    return false;
}

// The player-name slot of the placeholder at text, or -1.
int PlaceholderAt(const char* text) {
    if (std::strncmp(text, kPlaceholderLead, 3) != 0) return -1;
    // The trail byte is made unsigned before the subtraction, as char may be signed. 0xBF gives
    // slot 0 and 0xC1 slot 2; a text ending here gives a negative slot and so -1.
    const int slot = static_cast<unsigned char>(text[3]) - kPlaceholderFirstTrail;
    return slot >= 0 && slot < kPlaceholderSlots ? slot : -1;
}

// The place where the next character goes. Column picks the line class and length is the write
// offset; they part when an indent is wider than the character it stands before.
struct LineCursor {
    char (*lines)[kTextLineSize];
    int line = 0;
    u32 column = 0;
    size_t length = 0;  // bytes of the line
    u32 placed = 0;     // characters of the text on the line, indents not counted

    // The strict comparison keeps the last byte free. It stays zero from the clearing of the page
    // and ends the string.
    bool Fits(size_t n) const { return length + n < kTextLineSize; }
    void Append(const char* bytes, size_t n) {
        std::memcpy(lines[line] + length, bytes, n);
        length += n;
    }
    bool NewLine() {
        // On the last line the cursor is left as it is, so the line count stays right.
        if (line + 1 >= kTextPageLines) return false;
        ++line;
        column = 0;
        length = 0;
        placed = 0;
        return true;
    }
};

}  // namespace

// Takes one character at a time and holds it in pending until a line accepts it. Returns 0 when
// the text did not fit; the lines then hold what did.
int LayoutTextLines(const char* text, const u8 lineClasses[kLineClassColumns],
                    char lines[kTextPageLines][kTextLineSize], int* lineCount) {
    std::memset(lines, 0, kTextPageLines * kTextLineSize);
    LineCursor cursor;
    cursor.lines = lines;
    int complete = 1;
    size_t position = 0;
    char pending[3];
    size_t pendingLength = 0;
    while (text && (pendingLength || text[position])) {
        if (!pendingLength) {
            // The break is a backslash followed by the letter n. Position moves by whole
            // characters, so a two-byte character with 0x5C as its second byte is not mistaken for
            // it.
            if (text[position] == '\\' && text[position + 1] == 'n') {
                position += 2;
                if (!cursor.NewLine()) {
                    complete = 0;
                    break;
                }
                continue;
            }
            pendingLength = size_t(CopyMbChar(text + position, pending, sizeof pending));
            position += pendingLength;
        }
        // Columns past the table count as LINE_CLASS_NONE, which forces a break.
        const u8 lineClass = cursor.column < u32(kLineClassColumns) ? lineClasses[cursor.column] : u8(LINE_CLASS_NONE);
        // A line no character has reached yet takes this one, whatever its
        // column: otherwise limits that leave column 0 without room would
        // break lines for ever.
        const bool fresh = cursor.placed == 0;
        bool place = false;
        switch (lineClass) {
            case LINE_CLASS_FRONT:
                if (IsOneOf(pending, kLineOpeners)) {
                    place = true;
                } else if (cursor.Fits(2 + 2)) {
                    // The indent advances by the character's width, not its own.
                    cursor.Append(kFullWidthSpace, 2);
                    // The character stays pending and is tried again at the new column. With two
                    // front columns, a two-byte character gets one indent and a one-byte character
                    // two.
                    cursor.column += u32(pendingLength);
                    continue;
                } else {
                    place = true;
                }
                break;
            case LINE_CLASS_MAIN: place = true; break;
            // In the back columns only characters that may not begin a line are still accepted;
            // others move to the next line.
            case LINE_CLASS_BACK: place = fresh || IsOneOf(pending, kLineBackChars); break;
            case LINE_CLASS_BRACKET: place = fresh || IsOneOf(pending, kClosingBrackets); break;
            default: place = fresh; break;
        }
        if (place && cursor.Fits(pendingLength)) {
            cursor.Append(pending, pendingLength);
            cursor.column += u32(pendingLength);
            ++cursor.placed;
            pendingLength = 0;
            continue;
        }
        // The character had no place here and stays pending, to be the next line's first. On the
        // last line the rest of the text is dropped.
        if (!cursor.NewLine()) {
            complete = 0;
            break;
        }
    }
    // At least 1, even for a null or empty text.
    if (lineCount) *lineCount = cursor.line + 1;
    return complete;
}

u32 RevealStep(u8 textSpeed) { return textSpeed < kTextSpeedMax ? kRevealSteps[textSpeed] : 0; }

namespace {

// Copies src into out with each placeholder of slots 0..4 replaced by the
// player name, stopping before the first piece that does not fit whole. Sets
// *changedUsed when a replaced slot's name differs from its default.
void ExpandInto(const MessageText& m, const char* src, char* out, size_t outSize, u32* changedUsed) {
    size_t length = 0;
    out[0] = '\0';
    for (const char* p = src; *p;) {
        const char* piece = p;
        size_t pieceLength;
        const int slot = PlaceholderAt(p);
        if (slot >= 0) {
            piece = m.playerNames[slot];
            pieceLength = strnlen(piece, kPlayerNameSize - 1);
            // Skips the four bytes of the placeholder in the source. The inserted name is not
            // searched for placeholders itself.
            p += 4;
            if (changedUsed && m.playerNameChanged[slot]) *changedUsed = 1;
        } else {
            pieceLength = size_t(CopyMbChar(p, nullptr, 0));
            p += pieceLength;
        }
        // Leaves room for the terminator and does not cut a two-byte character or a name in half.
        if (length + pieceLength >= outSize) break;
        std::memcpy(out + length, piece, pieceLength);
        length += pieceLength;
        out[length] = '\0';
    }
}

bool Empty(const char* text) { return !text || !text[0]; }

}  // namespace

MessageText::MessageText() {
    std::memset(playerNames, 0, sizeof playerNames);
    std::memset(defaultPlayerNames, 0, sizeof defaultPlayerNames);
    std::memset(playerNameChanged, 0, sizeof playerNameChanged);
    std::memset(fontFace, 0, sizeof fontFace);
    std::memset(userFontFace, 0, sizeof userFontFace);
    std::memset(faceKey, 0, sizeof faceKey);
    std::memset(lineWidths, 0, sizeof lineWidths);
    CopyText(fontFace, sizeof fontFace, kDefaultMessageFont);
    // Builds the column classes from the members' present values, so a page can be laid out before
    // anyone sets the limits.
    SetLineBreakParams(textMax, textFrontH, textBackH, textBracketsH);
    ClearPage();
}

MessageText::~MessageText() = default;

void MessageText::ClearPage() {
    page.Clear();
    std::memset(lineWidths, 0, sizeof lineWidths);
    lineCount = 0;
    // -1 means nothing is left to reveal; Reveal then returns 1 at once.
    revealLine = -1;
    revealDoneWidth = 0;
    revealDoneHeight = 0;
    revealX = 0;
    revealHeight = 0;
    windowShown = 0;
}

// The runs fill the columns from left to right, cut off at the end of the table. In a table long
// enough, front 2, main 20, back 2 and brackets 2 make columns 0-1, 2-21, 22-23 and 24-25, and
// columnCount 26.
void MessageText::SetLineBreakParams(u16 maxMain, u16 front, u16 back, u16 brackets) {
    textMax = maxMain;
    textFrontH = front;
    textBackH = back;
    textBracketsH = brackets;
    std::memset(lineClasses, LINE_CLASS_NONE, sizeof lineClasses);
    const struct {
        u16 columns;
        u8 lineClass;
    } runs[] = {
        {front, LINE_CLASS_FRONT}, {maxMain, LINE_CLASS_MAIN}, {back, LINE_CLASS_BACK}, {brackets, LINE_CLASS_BRACKET}};
    u32 column = 0;
    for (const auto& run : runs)
        for (u32 i = 0; i < run.columns && column < u32(kLineClassColumns); ++i) lineClasses[column++] = run.lineClass;
    columnCount = u16(column);
}

int MessageText::ExpandNamePlaceholders(const char* text, const char* name, const char* voice) {
    // With nothing given, the current page is left untouched.
    if (Empty(text) && Empty(name) && Empty(voice)) return 0;
    ClearPage();
    u32 changedUsed = 0;
    // Placeholders in the speaker's name do not count towards the voice suffix; only those in the
    // text do.
    if (!Empty(name)) ExpandInto(*this, name, page.name, sizeof page.name, nullptr);
    char expanded[kExpandedTextSize];
    expanded[0] = '\0';
    if (!Empty(text)) ExpandInto(*this, text, expanded, sizeof expanded, &changedUsed);
    if (!Empty(voice)) {
        // The suffix names the take recorded without the player's name.
        CopyText(page.voice, sizeof page.voice - (changedUsed ? 1 : 0), voice);
        if (changedUsed) std::strcat(page.voice, "x");
    }
    // A page with only a name or voice keeps lineCount 0 and has nothing to reveal.
    if (!expanded[0]) return 1;

    int count = 0;
    LayoutTextLines(expanded, lineClasses, page.lines, &count);
    lineCount = u16(count);
    const u32 byteWidth = fontSize >> 1;
    for (int i = 0; i < count; ++i) {
        // 10 bytes at font size 24 are 120 pixels. Widths are capped to fit their 16 bits.
        const u32 width = u32(std::strlen(page.lines[i])) * byteWidth;
        lineWidths[i].full = u16(width < 0xFFFF ? width : 0xFFFF);
        lineWidths[i].shown = 0;
    }
    revealLine = 0;
    revealDoneWidth = revealDoneHeight = revealX = revealHeight = 0;
    return 1;
}

// Advances by one step, or shows everything when all is set or the speed is the highest. The call
// that finishes the page still returns 0; only the next one returns 1.
int MessageText::Reveal(u32 all) {
    if (revealLine < 0) return 1;
    if (!all && textSpeed < kTextSpeedMax && revealLine < kTextPageLines) {
        LineWidth& width = lineWidths[revealLine];
        const u32 shown = width.shown + RevealStep(textSpeed);
        width.shown = u16(shown < 0xFFFF ? shown : 0xFFFF);
        revealX = width.shown;
        revealHeight = u16(lineStep);
        if (shown <= width.full) return 0;
        width.shown = revealX = width.full;
        if (width.full > revealDoneWidth) revealDoneWidth = width.full;
        ++revealLine;
        // Finished lines are described by one block, as wide as the widest of them and as high as
        // their number.
        revealDoneHeight = u16(lineStep * revealLine);
        revealX = 0;
        if (revealLine >= i16(lineCount)) revealLine = -1;
        return 0;
    }
    revealX = 0;
    revealDoneWidth = 0;
    for (int i = 0; i < lineCount && i < kTextPageLines; ++i) {
        lineWidths[i].shown = lineWidths[i].full;
        if (lineWidths[i].full > revealDoneWidth) revealDoneWidth = lineWidths[i].full;
    }
    revealLine = -1;
    return 0;
}

void MessageText::SetTextSpeed(i32 speed) {
    textSpeed = u8(speed < 0 ? 0 : speed > kTextSpeedMax ? kTextSpeedMax : speed);
}

void MessageText::SetAutoSpeed(i32 speed) {
    autoSpeed = u8(speed < 0 ? 0 : speed > kTextSpeedMax ? kTextSpeedMax : speed);
}

void MessageText::SetDefaultPlayerName(int slot, const char* name, u32 alsoCurrent) {
    if (slot < 0 || slot >= kPlayerNameSlots || Empty(name)) return;
    CopyText(defaultPlayerNames[slot], kPlayerNameSize, name);
    if (alsoCurrent) CopyText(playerNames[slot], kPlayerNameSize, name);
}

void MessageText::SetPlayerName(int slot, const char* name) {
    if (slot < 0 || slot >= kPlayerNameSlots || Empty(name)) return;
    CopyText(playerNames[slot], kPlayerNameSize, name);
    // Compared with the default held at this moment, so the default has to be set first. The
    // stored copy is used, so a name cut to the buffer is judged as it will appear.
    playerNameChanged[slot] = std::strcmp(playerNames[slot], defaultPlayerNames[slot]) != 0;
}

// The key serves one page: FindSpeakerFace takes it before it looks at the voice, then clears it.
int MessageText::SetFaceKey(const char* key) {
    if (Empty(key)) return 0;
    CopyText(faceKey, sizeof faceKey, key);
    faceKeyPending = 1;
    return 1;
}

// Works only when marker is 0xFFFF; otherwise both buffers stay as they were and 0 is returned.
// "abc#def" leaves "abc" in text and "def" in second.
int SplitHashArgument(u16 marker, char* text, size_t textSize, char* second, size_t secondSize) {
    if (marker != 0xFFFF || !text || !second || textSize == 0 || secondSize == 0) return 0;
    // The first part is written back into text, so both parts are read from a copy.
    char copy[kTokenBufferSize];
    CopyText(copy, sizeof copy, text);
    GetToken(copy, 0, '#', text, textSize);
    GetToken(copy, 1, '#', second, secondSize);
    return 1;
}
