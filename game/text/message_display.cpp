// Showing one page: the text laid into the current page, its face, the window
// slid in, the backlog entry, the name and lines rendered into text texture 0
// with their edge in texture 1, the voice and the listed words coloured.
#include <cstring>

#include "engine/platform/text_utils.h"
#include "game/game_system.h"
#include "game/text/message_window_setup.h"
#include "host/sys/clock.h"

namespace {

// Where the name and the lines sit in text texture 0.
constexpr int kNameTextY = 10;
// RenderMessagePage and ColourVulgarWords both measure from this, so the coloured rectangles meet
// the text.
constexpr int kLinesTextY = 100;
constexpr int kEdgeScreen = 2;          // screen-sized, 1 pixel
constexpr int kEdgeWholeTexture = 102;  // 2 pixels
// "　": the indent a continued line begins with.
const char kIdeographicSpace[] = "\x81\x40";
constexpr u32 kMaxWordHits = 64;
// The search text of a line: the line itself and the next one.
constexpr size_t kWordSearchSize = 2 * kTextLineSize;

// Colours are packed as 0xRRGGBB: 0xFF8040 gives 255, 128 and 64. The cast drops whatever lies
// above the wanted byte.
u8 Red(u32 rgb) { return static_cast<u8>(rgb >> 16); }
u8 Green(u32 rgb) { return static_cast<u8>(rgb >> 8); }
u8 Blue(u32 rgb) { return static_cast<u8>(rgb); }

}  // namespace

// Lays out the page first, since the face, the backlog entry and the rendering all read
// message.page, then hands the screen over to the message slot.
int GameSystem::ShowMessage(const char* text, const char* name, const char* voice) {
    MessageText& message = messageText;
    // Kept because the layout clears the page; LoadFaceImage compares the new name with it to
    // decide whether the picture must be loaded again.
    char previousFace[kPageFaceSize];
    CopyText(previousFace, sizeof previousFace, message.page.face);

    message.ExpandNamePlaceholders(text, name, voice);
    FindSpeakerFace(message.page.voice);
    LoadFaceImage(message.page.face, previousFace);
    ShowMessageWindow(1, 0);
    // Comes before the rendering, which empties the page's voice name when the voice cannot be
    // played.
    AddBacklogEntry(message.page, message.lineCount);
    RenderMessagePage(0);
    // The colouring works on the rendered texture, so it follows RenderMessagePage. It stands
    // first in the condition because it must run whatever the skip setting says.
    if (ColourVulgarWords() && variables.sys[SYS_SKIP_V_STOP] == 1) {
        message.skipMode = 0;
        SetWidgetCheckedByCode(UI_WINDOW_SKIP, 0);
    }
    // Reads the clock anew instead of using frameTime, so the time spent loading and rendering
    // does not shorten the wait.
    message.clickWaitNext = host::sys::TimeMs() + static_cast<u32>(message.clickWaitTime);

    ScreenSlot& slot = screenSlots[SCREEN_SLOT_MESSAGE];
    slot.state = SCR_START;
    slot.kind = 1;
    slot.openState = SCR_TEXT;
    slot.closeState = SCR_RETURN;
    // The mode and slot to go back to must be saved before both are overwritten below.
    slot.savedMode = gameMode;
    slot.savedSlot = screenSlotId;
    gameMode = MODE_MESSAGE;
    screenSlotId = SCREEN_SLOT_MESSAGE;
    return 1;
}

int GameSystem::SetMessageFaceKey(const char* key) { return messageText.SetFaceKey(key); }

// With noVoice set, the page is drawn again and the voice and its state are left alone.
int GameSystem::RenderMessagePage(int noVoice) {
    MessageText& message = messageText;
    if (TextTexture* text = graphicsManager.GetTextTexture(0)) {
        // Wipes the old page. Size and colour are set here because DrawText is given only a
        // position and the text.
        text->SetAlpha(0);
        text->SetSize(message.fontSize);
        const u32 colour =
            variables.sys[SYS_READ_TEXT_COLOR] && script.lineRead ? message.readTextColour : message.textColour;
        text->SetColour(Red(colour), Green(colour), Blue(colour));
    }
    DrawTextLine(0, message.nameDrawType, 0, kNameTextY, message.namePlateWidth, message.fontSize, message.page.name);
    DrawTextLines(0, 0, kLinesTextY, message.lineStep, message.lineCount, message.page.lines);
    // The edge is outlined from the finished texture, so the name and all lines must be drawn by
    // now.
    BuildTextEdge(0, message.edgeKind);

    if (!noVoice) {
        message.voiceStarted = 0;
        if (message.page.voice[0]) {
            message.voiceStarted = 1;
            if (!PlayVoice(message.page.voice, 0, 0)) {
                // A voice that fails to play is removed from the page, which then counts as one
                // without a voice.
                message.page.voice[0] = '\0';
                message.voiceStarted = 0;
            }
        }
    }
    return 1;
}

int GameSystem::DrawTextLine(int slot, int align, int x, int y, int width, int fontSize, const char* text) {
    if (slot < 0 || slot >= kTextTextureCount || !text) return 0;
    TextTexture* texture = graphicsManager.GetTextTexture(slot);
    if (!texture) return 0;
    // Centres by bytes, each half a font size wide: 8 bytes at size 24 take 96 pixels, so a width
    // of 200 moves x by 52. A text wider than the width moves x to the left.
    if (align == 1) x += (width - static_cast<int>(std::strlen(text)) * fontSize / 2) / 2;
    return texture->DrawText(x, y, text);
}

// Empty lines are not drawn but keep their height. Width and font size go in as 0 because only
// centring uses them.
int GameSystem::DrawTextLines(int slot, int x, int y, int lineStep, int count, const char (*lines)[kTextLineSize]) {
    if (slot < 0 || slot >= kTextTextureCount || !lines) return 0;
    if (count > kTextPageLines) count = kTextPageLines;
    for (int i = 0; i < count; ++i)
        if (lines[i][0]) DrawTextLine(slot, 0, x, y + i * lineStep, 0, 0, lines[i]);
    return 1;
}

int GameSystem::BuildTextEdge(int slot, int kind) {
    // The edge goes into the next slot, which must exist too.
    if (slot < 0 || slot + 1 >= kTextTextureCount) return 0;
    // Any other kind means no edge, which counts as success.
    if (kind != kEdgeScreen && kind != kEdgeWholeTexture) return 1;
    TextTexture* source = graphicsManager.GetTextTexture(slot);
    TextTexture* edge = graphicsManager.GetTextTexture(slot + 1);
    if (!source || !edge || !source->texture || !edge->texture) return 0;
    return edge->OutlineFrom(*source, kind == kEdgeWholeTexture ? 2 : 1);
}

// Slots 0 and 1 are the page's text and its edge.
int GameSystem::BlankMessageTextures() {
    for (int slot = 0; slot < 2; ++slot)
        if (TextTexture* text = graphicsManager.GetTextTexture(slot); text && text->texture) text->SetAlpha(0);
    return 1;
}

// Returns 1 when a listed word is on the page, even if recolouring is off or the texture is
// absent, since ShowMessage stops skip mode by it.
int GameSystem::ColourVulgarWords() {
    MessageText& message = messageText;
    const SectionList& words = message.vulgarWords;
    if (words.Count() == 0) return 0;
    TextTexture* text = graphicsManager.GetTextTexture(0);
    // The width of one byte in pixels; it turns byte offsets in a line into x positions.
    const int half = message.fontSize / 2;
    const int recolour = variables.sys[SYS_VULGAR_WORD] != 0 && text && text->texture;
    const u32 colour = message.vulgarWordColour;
    int found = 0;
    const int lineCount = message.lineCount > kTextPageLines ? kTextPageLines : message.lineCount;
    for (int i = 0; i < lineCount; ++i) {
        const char* line = message.page.lines[i];
        const size_t lineLength = strnlen(line, kTextLineSize - 1);
        char search[kWordSearchSize];
        CopyText(search, sizeof search, line);
        size_t skipped = 0;
        // Joins the next line on, so that a word split by the line break is found. The indent is
        // left out of the join, and its 2 bytes are remembered to place the rest of the word.
        if (i + 1 < lineCount) {
            const char* next = message.page.lines[i + 1];
            if (std::strncmp(next, kIdeographicSpace, 2) == 0) skipped = 2;
            const size_t used = std::strlen(search);
            CopyText(search + used, sizeof search - used, next + skipped);
        }
        const int y = kLinesTextY + i * message.lineStep;
        for (int w = 0; w < words.Count(); ++w) {
            const char* word = words.Line(w);
            if (!word || !word[0]) continue;
            u32 hits[kMaxWordHits];
            const int n = FindAll(search, word, static_cast<u32>(lineLength), hits, kMaxWordHits);
            if (n <= 0) continue;
            found = 1;
            if (!recolour) continue;
            const int wordLength = static_cast<int>(std::strlen(word));
            for (int k = 0; k < n; ++k) {
                const int start = static_cast<int>(hits[k]);
                int onLine = wordLength;
                // Only the last occurrence can run into the next line.
                if (k == n - 1 && start + wordLength > static_cast<int>(lineLength)) {
                    // With 20 bytes on the line, a 6-byte word at 18 and font size 24, 2 bytes are
                    // filled here from x 216, 24 wide. The other 4 go on the next line, 48 wide,
                    // from x 24 if it is indented, else from 0.
                    onLine = static_cast<int>(lineLength) - start;
                    text->FillRectRgb(Red(colour), Green(colour), Blue(colour), static_cast<int>(skipped) * half,
                                      y + message.lineStep, (wordLength - onLine) * half, message.lineStep);
                }
                text->FillRectRgb(Red(colour), Green(colour), Blue(colour), start * half, y, onLine * half,
                                  message.lineStep);
            }
        }
    }
    return found;
}
