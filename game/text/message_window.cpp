// The message window on screen: its slide in and out, the window-button bar
// that follows the mouse, the buttons shown by the game's state, and the
// drawing of base, frame, face, text, name, click-wait icon and buttons.
#include <cmath>
#include <cstring>

#include "game/game_system.h"
#include "game/text/message_window_setup.h"

namespace {

// Slides the message window and its button bar, chooses which window buttons show, and draws the
// whole window each frame. Window and bar each keep two flags in messageText: the wanted state,
// set when a slide starts, and the settled state, which takes the same value once the sprite's
// tween ends. Drawing goes on while either flag is set, so a window sliding out stays visible. The
// drawing code reads the sprites' current states, so the updates have to run earlier in the frame
// for a slide to be seen moving.
constexpr int kNameTextY = 10;
// Source row of the page's lines in the text texture. The name is read from row 10 of the same
// texture, so a name plate taller than 90 pixels would reach into the rows of the lines.
constexpr int kLinesTextY = 100;
// Pixels below its resting place where the window starts when it slides in and ends when it slides
// out.
constexpr float kWindowSlideDrop = 50.0f;
constexpr u32 kWindowSlideMs = 100;
// Time for the bar's full travel; a slide turned back halfway takes only its share.
constexpr u32 kBarSlideMs = 200;
constexpr u32 kOpaqueBlack = 0xFF000000u;

struct BarPoint {
    float x, y;
};

// Reset comes first, so the position and alpha set after it are the ones that hold. Callers use
// this both for a final place and for the start of a tween.
void PlaceSprite(Sprite& sprite, float x, float y, float alpha) {
    sprite.Reset(0);
    sprite.SetPosition(x, y, 0.0f);
    sprite.SetAlpha(alpha);
}

// A region of a text texture at whole pixels, with the window's alpha.
SpriteState TextRegion(const SpriteState& window, float x, float y, int sourceX, int sourceY, int width, int height) {
    // Starting from the window's state carries over its alpha and whatever else is not set below.
    // Truncation goes toward zero: 12.7 gives 12 and -3.5 gives -3.
    SpriteState state = window;
    state.x = std::trunc(x);
    state.y = std::trunc(y);
    state.rectX = sourceX;
    state.rectY = sourceY;
    state.rectWidth = width;
    state.rectHeight = height;
    return state;
}

}  // namespace

// 1 while a slide is still running, 0 when the window is at rest. The sprite is advanced only
// while the two flags differ.
int GameSystem::SettleMessageWindow() {
    MessageText& text = messageText;
    if (text.windowShown == text.windowSettled) return 0;
    if (text.windowSprite.Update(frameTime, 0) != 0) return 1;
    text.windowSettled = text.windowShown;
    return 0;
}

// 0 when the window is already in the wanted state, else 1. With y = 400, a slide in runs from 450
// at alpha 0 to 400 at alpha 1, and a slide out runs the other way.
int GameSystem::ShowMessageWindow(int show, int atOnce) {
    MessageText& text = messageText;
    const u32 wanted = show ? 1u : 0u;
    if (text.windowShown == wanted) return 0;
    text.windowShown = wanted;
    Sprite& sprite = text.windowSprite;
    const float x = text.windowX, y = AdjustLayoutY(text.windowY), lowered = y + kWindowSlideDrop;
    if (atOnce) {
        if (wanted)
            PlaceSprite(sprite, x, y, 1.0f);
        else
            PlaceSprite(sprite, x, lowered, 0.0f);
        // Equal flags leave SettleMessageWindow nothing to do, so no slide follows.
        text.windowSettled = wanted;
        return 1;
    }
    if (wanted) {
        const SpriteState& now = sprite.current;
        // The sprite already stands in place, opaque and with no key pending; sliding it in again
        // would make it blink out first.
        if (now.x == x && now.y == y && now.alpha == 1.0f && sprite.keyCount == 0) {
            text.windowSettled = 1;
            return 1;
        }
        PlaceSprite(sprite, x, lowered, 0.0f);
    } else {
        PlaceSprite(sprite, x, y, 1.0f);
    }
    sprite.BeginKey();
    // Only y and alpha are tweened. The x that PlaceSprite has just set stays for the whole slide.
    sprite.KeyPosition(TWEEN_NONE, 0.0f, TWEEN_LERP, wanted ? y : lowered, TWEEN_NONE, 0.0f);
    sprite.KeyAlpha(TWEEN_LERP, wanted ? 1.0f : 0.0f);
    sprite.KeyDuration(kWindowSlideMs);
    sprite.CommitKey();
    // The start time comes from the same clock that SettleMessageWindow passes to Update.
    sprite.StartAt(frameTime);
    return 1;
}

int GameSystem::HideMessageWindow() {
    ShowMessageWindow(0, 1);
    ShowWindowButtonBar(0, 1);
    return 1;
}

// 0 when the bar type has no sliding bar or the bar already has the wanted state, so it can be
// called every frame without restarting a slide.
int GameSystem::ShowWindowButtonBar(int show, int atOnce) {
    MessageText& text = messageText;
    const u32 wanted = show ? 1u : 0u;
    if (text.buttonBarType < 2 || text.buttonBarType > 5 || text.barShown == wanted) return 0;
    text.barShown = wanted;
    Sprite& sprite = text.barSprite;
    const BarPoint shown = {static_cast<float>(text.barX), static_cast<float>(text.barY)};
    // The shown place was stored when the buttons were loaded; the hidden one is worked out again
    // here by the same function, so both ends of the slide agree.
    const ButtonBarPlacement place = PlaceButtonBar(text.buttonBarType, windowSizes.designWidth,
                                                    windowSizes.designHeight, text.barWidth, text.barHeight);
    const BarPoint hidden = {static_cast<float>(place.hiddenX), static_cast<float>(place.hiddenY)};
    const BarPoint from = wanted ? hidden : shown, to = wanted ? shown : hidden;
    if (atOnce) {
        PlaceSprite(sprite, to.x, to.y, wanted ? 1.0f : 0.0f);
        text.barSettled = wanted;
        return 1;
    }
    BarPoint start = from;
    float alpha = wanted ? 0.0f : 1.0f;
    u32 duration = kBarSlideMs;
    const SpriteState& now = sprite.current;
    // A bar not standing at the start of its slide was caught on the way. Example: shown y 680,
    // hidden y 720, hidden again at y 690. The way left is 30 of 40 pixels, so the slide takes 200
    // * 30 / 40 = 150 ms and starts from the alpha reached so far.
    if (now.x != from.x || now.y != from.y) {
        // Turned back halfway: the rest of the way in its share of the time.
        start = {now.x, now.y};
        alpha = now.alpha;
        // Each bar type moves along one axis, so at most one of the two tests holds. The test also
        // keeps the full travel it divides by from being zero.
        if (to.x != from.x)
            duration = static_cast<u32>(kBarSlideMs * std::fabs(to.x - now.x) / std::fabs(to.x - from.x));
        if (to.y != from.y)
            duration = static_cast<u32>(kBarSlideMs * std::fabs(to.y - now.y) / std::fabs(to.y - from.y));
        // A bar turned back while coming in has not settled yet. Counting it as settled keeps
        // DrawMessageWindow drawing it until it has slid out.
        text.barSettled = wanted ? 0 : 1;
    }
    PlaceSprite(sprite, start.x, start.y, alpha);
    sprite.BeginKey();
    sprite.KeyPosition(TWEEN_LERP, to.x, TWEEN_LERP, to.y, TWEEN_NONE, 0.0f);
    sprite.KeyAlpha(TWEEN_LERP, wanted ? 1.0f : 0.0f);
    sprite.KeyDuration(duration);
    sprite.CommitKey();
    sprite.StartAt(frameTime);
    return 1;
}

// With `always` the mouse is followed even when the window is hidden or still sliding. Otherwise
// the bar gets no new target then, but a slide already begun goes on.
int GameSystem::UpdateWindowButtonBar(int always) {
    MessageText& text = messageText;
    if (always || (text.windowShown && text.windowSettled)) {
        const InputVariables& in = input.Variables();
        const i32* area = text.barHoverArea;
        // The area is the bar's resting place, not where it is now. Left and top edges count as
        // inside, right and bottom do not: with y 680 and height 40, row 719 is inside and row 720
        // is not.
        const int wanted = area[0] <= in.mouseX && in.mouseX < area[0] + area[2] && area[1] <= in.mouseY &&
                           in.mouseY < area[1] + area[3];
        ShowWindowButtonBar(wanted, 0);
    }
    if (text.barSprite.Update(frameTime, 0) == 0) text.barSettled = text.barShown;
    return 1;
}

// One script variable switches all four save and load buttons together, so none of them can show
// without the others being allowed.
int GameSystem::UpdateSaveButtons() {
    const int allowed = variables.sys[SYS_SAVE_ALLOWED] != 0;
    for (u32 code : {UI_WINDOW_QSAVE, UI_WINDOW_QLOAD, UI_WINDOW_SAVE, UI_WINDOW_LOAD})
        ShowWidgetsByCode(code, allowed);
    return 1;
}

int GameSystem::UpdateSceneBackButton() {
    ShowWidgetsByCode(UI_WINDOW_SCENE_BACK, ReplayingGalleryScene());
    return 1;
}

// A button placed on the bar shows only while the bar is wanted; one placed on the window does not
// depend on the bar. barShown changes when a slide starts, so the button goes as soon as the bar
// begins to leave.
int GameSystem::UpdateReturnButton() {
    ShowWidgetsByCode(UI_WINDOW_RETURN,
                      ResumeSaveExists() && (messageText.barShown || !WindowButtonOnBar(UI_WINDOW_RETURN)));
    return 1;
}

// Follows the bar in the same way as the return button, once a voice has started.
int GameSystem::UpdateVoiceButton() {
    ShowWidgetsByCode(UI_WINDOW_VOICE,
                      messageText.voiceStarted && (messageText.barShown || !WindowButtonOnBar(UI_WINDOW_VOICE)));
    return 1;
}

// Draws the black shadow or outline from the texture in the slot after the text's. It has to be
// called before the text itself, which then covers it. Other edge kinds draw nothing.
int GameSystem::DrawTextEdge(int slot, float x, float y, float sourceX, float sourceY, float width, float height,
                             float alpha) {
    const int kind = messageText.edgeKind;
    if (kind != 1 && kind != 2) return 1;
    QuadRenderer& renderer = graphicsManager.quadRenderer;
    // The base colour is shared by later draws, so it is kept here and put back at the end.
    const u32 colour = renderer.baseColour;
    renderer.baseColour = kOpaqueBlack;
    SpriteState state;
    state.Reset(1);
    state.alpha = alpha;
    // A shadow is shifted one pixel right and down; an outline lies exactly under the text.
    state = TextRegion(state, kind == 1 ? x + 1 : x, kind == 1 ? y + 1 : y, static_cast<int>(sourceX),
                       static_cast<int>(sourceY), static_cast<int>(width), static_cast<int>(height));
    DrawTextSprite(slot + 1, state);
    renderer.baseColour = colour;
    return 1;
}

// 1 only when the window was drawn with its whole page shown, 0 while it is hidden or the page is
// still being revealed.
int GameSystem::DrawMessageWindow() {
    MessageText& text = messageText;
    if (!text.windowShown && !text.windowSettled) return 0;
    const SpriteState& window = text.windowSprite.current;
    QuadRenderer& renderer = graphicsManager.quadRenderer;

    if (variables.sys[SYS_WINDOW_BASE_DRAW]) {
        // Four consecutive bytes: alpha, red, green, blue. For 128, 0, 0, 64 the base is drawn at
        // alpha 0.5 with colour 0xFF000040.
        const u8* stat = &variables.sys[SYS_WINDOW_STAT];
        SpriteState base = window;
        base.alpha = stat[0] / 255.0f;
        const u32 colour = renderer.baseColour;
        renderer.baseColour = 0xFF000000u | u32(stat[1]) << 16 | u32(stat[2]) << 8 | stat[3];
        DrawImageSprite(kWindowBaseSlot, base);
        renderer.baseColour = colour;
    }
    DrawImageSprite(kWindowFrameSlot, window);

    if (variables.sys[SYS_FACE_WINDOW]) {
        if (Texture* face = graphicsManager.GetTexture(kFaceSlot); face && face->texture) {
            SpriteState state = window;
            state.rectX = state.rectY = 0;
            state.rectWidth = static_cast<i32>(face->imageWidth);
            state.rectHeight = static_cast<i32>(face->imageHeight);
            // The face hangs from its bottom centre. With the window at (0, 500), a face position
            // of (150, 200) and a 200 by 300 picture, it is drawn at (50, 400).
            state.x = window.x + text.faceX - static_cast<float>(face->imageWidth) / 2;
            state.y = window.y + text.faceY - static_cast<float>(face->imageHeight);
            DrawImageSprite(kFaceSlot, state);
        }
    }

    int full = 0;
    const float textX = window.x + text.textX, textY = window.y + text.textY;
    auto drawRegion = [&](float x, float y, int sourceY, int width, int height) {
        DrawTextEdge(kMessageTextSlot, x, y, 0, static_cast<float>(sourceY), static_cast<float>(width),
                     static_cast<float>(height), window.alpha);
        DrawTextSprite(kMessageTextSlot, TextRegion(window, x, y, 0, sourceY, width, height));
    };
    if (text.revealLine == -1) {
        drawRegion(textX, textY, kLinesTextY, window.rectWidth, window.rectHeight);
        full = 1;
    } else {
        // A partial page takes two pieces: the block of finished lines, then the strip of the
        // current line below it. With 72 pixels done and a strip 36 high, the strip reads texture
        // rows 172 to 207 and lands 72 pixels below textY. A piece with no width is left out.
        if (text.revealDoneWidth) drawRegion(textX, textY, kLinesTextY, text.revealDoneWidth, text.revealDoneHeight);
        if (text.revealX)
            drawRegion(textX, textY + text.revealDoneHeight, kLinesTextY + text.revealDoneHeight, text.revealX,
                       text.revealHeight);
    }

    if (text.page.name[0]) {
        const float x = window.x + text.namePlateX + text.nameOffsetX;
        const float y = window.y + text.namePlateY + text.nameOffsetY;
        DrawTextEdge(kMessageTextSlot, x, y, 0, kNameTextY, text.namePlateWidth, text.namePlateHeight, window.alpha);
        DrawTextSprite(kMessageTextSlot,
                       TextRegion(window, x, y, 0, kNameTextY, text.namePlateWidth, text.namePlateHeight));
    }

    // The click-wait icon appears only once the page is complete.
    if (full) {
        SpriteState icon = window;
        icon.x = window.x + text.clickWaitX;
        icon.y = window.y + text.clickWaitY;
        // The cells lie side by side in one picture: cell 3 of width 32 starts at x 96.
        icon.rectX = text.clickWaitCell * text.clickWaitWidth;
        icon.rectY = 0;
        icon.rectWidth = text.clickWaitWidth;
        icon.rectHeight = text.clickWaitHeight;
        DrawImageSprite(kClickWaitSlot, icon);
        // The signed difference stays right when the millisecond counter wraps: at time 0xFFFFFFF0
        // with the next step due at 5 it is -21, so the icon waits.
        if (static_cast<i32>(frameTime - text.clickWaitNext) >= 0) {
            text.clickWaitNext = frameTime + static_cast<u32>(text.clickWaitTime);
            ++text.clickWaitCell;
            if (text.clickWaitCell >= text.clickWaitCells) text.clickWaitCell = 0;
        }
    }

    // Window buttons come first in the widget list and bar buttons follow, so two index ranges
    // separate them. The bar's picture is drawn before its buttons to lie beneath them.
    DrawButtons(0, text.windowOnlyButtonCount);
    if (text.barShown || text.barSettled) {
        DrawImageSprite(kWindowMenuSlot, text.barSprite.current);
        DrawButtons(text.windowOnlyButtonCount, text.windowButtonCount);
    }
    return full;
}

// Draws the border once per request, in the pass that fits the current arrangement. In any other
// pass it returns 0 and the request stays pending.
int GameSystem::DrawScreenFrame(int pass) {
    MessageText& text = messageText;
    if (!text.screenFramePending) return 0;
    const i32 offsetX = windowSizes.screenOffsetX, offsetY = windowSizes.screenOffsetY;
    int arrangement;
    if (variables.sys[SYS_WINDOW_ASPECT])
        arrangement = offsetY != 0 ? 1 : -1;
    else
        arrangement = offsetX != 0 ? 2 : 0;
    if (pass != arrangement) return 0;
    Texture* frame = graphicsManager.GetTexture(kScreenFrameSlot);
    if (frame && frame->texture) {
        const i32 frameHeight = static_cast<i32>(frame->imageHeight);
        const WindowSize wide = windowSizes.wideDefault, normal = windowSizes.normalDefault;
        SpriteState state;
        state.Reset(1);
        state.rectWidth = wide.width;
        state.rectHeight = frameHeight;
        // The strip begins right under the wide picture; arrangement 1 adds a second one whose
        // lower edge meets row 0.
        state.y = wide.height;
        DrawImageSprite(kScreenFrameSlot, state);
        if (arrangement == 1) {
            state.y = static_cast<float>(-frameHeight);
            DrawImageSprite(kScreenFrameSlot, state);
        }
        if (arrangement == 2) {
            // Black bands beside the 4:3 picture, placed on the back buffer itself.
            QuadRenderer& renderer = graphicsManager.quadRenderer;
            const u32 colour = renderer.baseColour;
            renderer.baseColour = kOpaqueBlack;
            // Both bands are offsetX wide. With a normal width of 800 and an offset of 133 they
            // start at x 0 and x 933.
            for (const float x : {0.0f, static_cast<float>(normal.width + offsetX)})
                graphicsManager.DrawTexture(kScreenFrameSlot, x, 0, 0, static_cast<int>(frame->textureWidth),
                                            static_cast<int>(frame->textureHeight), 0, 0, static_cast<float>(offsetX),
                                            normal.height, 1.0f, 1.0f, 1.0f, 0, 0, 0, 0, 0);
            renderer.baseColour = colour;
        }
    }
    // The request ends here even when the frame picture is not loaded.
    text.screenFramePending = 0;
    return 1;
}
