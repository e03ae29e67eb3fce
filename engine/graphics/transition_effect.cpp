/*
 * Plays the change from an old scene to a new one, each held in one of two render targets, as
 * fades, wipes, strips, tiles, slides, mosaics, zooms or a mask. Prepare flips which target counts
 * as new, Start turns the effect number into keyed sprites or a ramp, Update advances them by the
 * clock, and Draw paints both targets in the order that drawKind asks for. stepKind tells Update
 * what to advance and what follows, so an effect of two stages changes both kinds midway. The old
 * scene's mosaic also needs ReadOldScene before its first Draw, as Draw only blocks up pixels
 * already read. CPU buffers are made on first use and dropped by Draw once the current kind has no
 * need of them.
 */
#include "engine/graphics/transition_effect.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// At this limit a buffer has 16384 x 16384 = 2^28 pixels, or 2^30 bytes, so the size still fits a
// 32-bit size_t. Coordinates within it also survive the narrowing to i16 in the keyframes.
constexpr i32 kMaxBufferSide = 16384;
constexpr u32 kOpaqueBlack = 0xFF000000u;

constexpr i32 kStripWidth = 16;
// One less than the 16 rows a horizontal strip grows to, so neighbouring strips overlap by one
// row.
constexpr i32 kStripRowStep = 15;
constexpr i32 kTileSide = 40;

// The mosaic: blocks grow to this size and shrink back.
constexpr i32 kMosaicBlocks = 10;
// The length of each of the two ramps of effect 32; effect 33 has a single ramp and takes the
// longer time below.
constexpr u32 kMosaicMs = 800;
constexpr u32 kMosaicBeforeFadeMs = 1000;
constexpr u32 kCardSwapMs = 1000;
constexpr float kCardSwapX = 250.0f;

// How tiles start and grow for one starting corner. BuildTiles reads it, so the four directions
// share one loop.
struct TileCorner {
    int firstRight, firstBottom;  // the first tile sits at the right / bottom edge
    i32 growX, growY;             // added to the tile's point at the start
    u16 modeX, modeY, modeWidth, modeHeight;
};
// Indexed by effect number minus 20: top left, top right, bottom right, bottom left. The grow
// offsets are one tile side on the axes where the first tile sits at the far edge.
constexpr TileCorner kTileCorners[4] = {
    {0, 0, 0, 0, TWEEN_LERP, TWEEN_LERP, TWEEN_LERP, TWEEN_LERP},
    {1, 0, kTileSide, 0, TWEEN_VELOCITY, TWEEN_LERP, TWEEN_VELOCITY, TWEEN_LERP},
    {1, 1, kTileSide, kTileSide, TWEEN_VELOCITY, TWEEN_VELOCITY, TWEEN_VELOCITY, TWEEN_VELOCITY},
    {0, 1, 0, kTileSide, TWEEN_LERP, TWEEN_VELOCITY, TWEEN_LERP, TWEEN_VELOCITY},
};

// Takes 64 bits so that a product of rows and columns is limited before it is narrowed. The result
// bounds the index k that the builders pass to FreshSprite.
int ClampCount(i64 count) {
    if (count < 0) return 0;
    return count > kTransitionSpriteCount ? kTransitionSpriteCount : static_cast<int>(count);
}

// to := from with every whole block x block square (from the top left) in
// the colour of from's pixel at its centre; the remainders keep from's
// pixels. The two may be one buffer: a band's centres lie below its first
// row, the only one written before they are all read.
void MosaicPixels(const u32* from, u32* to, i32 w, i32 h, i32 block) {
    const bool apart = from != to;
    // The ramps pass through 0 and 1, which leave the picture as it is; returning here also keeps
    // a block of 0 out of the divisions below.
    if (block < 2) {
        if (apart) std::memcpy(to, from, size_t(w) * size_t(h) * 4);
        return;
    }
    // Only whole blocks are coloured: 800 pixels in blocks of 7 give 114 blocks, 798 pixels, and a
    // remainder of 2 columns. A block larger than a side gives none on that axis.
    const i32 blocksAcross = w / block, blocksDown = h / block;
    const i32 blockedWidth = blocksAcross * block, half = block / 2;
    const size_t blockedBytes = size_t(blockedWidth) * 4, restBytes = size_t(w - blockedWidth) * 4;
    for (i32 by = 0; by < blocksDown; ++by) {
        const i32 top = by * block;
        u32* first = to + size_t(top) * w;
        // With block at least 2, half is at least 1, so the centre row differs from the band's
        // first row. Working in place depends on that. For a block of 10 the centre is pixel 5 of
        // row 5.
        const u32* centres = from + size_t(top + half) * w + half;
        for (i32 bx = 0; bx < blocksAcross; ++bx) {
            const u32 colour = centres[size_t(bx) * block];
            u32* run = first + size_t(bx) * block;
            for (i32 i = 0; i < block; ++i) run[i] = colour;
        }
        // By now every centre of the band has been read, so the centre row may be overwritten too.
        // The finished first row is copied down, and the columns to the right are copied only when
        // the buffers differ, since in place they are already there.
        for (i32 row = top; row < top + block; ++row) {
            u32* out = to + size_t(row) * w;
            if (row != top) std::memcpy(out, first, blockedBytes);
            if (apart && restBytes) std::memcpy(out + blockedWidth, from + size_t(row) * w + blockedWidth, restBytes);
        }
    }
    // The rows under the last whole band, which are the whole picture when the block is taller
    // than it.
    const i32 blockedRows = blocksDown * block;
    if (apart && blockedRows < h)
        std::memcpy(to + size_t(blockedRows) * w, from + size_t(blockedRows) * w, size_t(h - blockedRows) * w * 4);
}

// One keyframe of ms that moves the sprite to (x, y).
void KeyMove(Sprite& s, float x, float y, u32 ms) {
    // The channels of a key are set between BeginKey and CommitKey. Depth goes in as TWEEN_NONE
    // with its present target, so the key asks for no new z.
    s.BeginKey();
    s.KeyPosition(TWEEN_LERP, x, TWEEN_LERP, y, TWEEN_NONE, s.target.z);
    s.KeyDuration(ms);
    s.CommitKey();
}

// One keyframe of ms that brings the source rectangle to (x, y, width, height).
void KeyRectTo(Sprite& s, i32 x, i32 y, i32 width, i32 height, u32 ms) {
    s.BeginKey();
    s.KeyRect(TWEEN_LERP, i16(x), i16(y), i16(width), i16(height));
    s.KeyDuration(ms);
    s.CommitKey();
}

// One keyframe of ms to this scale and alpha; the position may move too.
void KeyZoom(Sprite& s, float x, float scale, float alpha, u32 ms) {
    // Both scales share one curve and one value, which keeps the picture's proportions. A caller
    // that wants no sideways movement passes the sprite's own target x.
    s.BeginKey();
    s.KeyPosition(TWEEN_LERP, x, TWEEN_NONE, s.target.y, TWEEN_NONE, s.target.z);
    s.KeyScale(TWEEN_LERP, scale, TWEEN_LERP, scale, TWEEN_NONE, s.target.scaleZ);
    s.KeyAlpha(TWEEN_LERP, alpha);
    s.KeyDuration(ms);
    s.CommitKey();
}

// A keyframe that only holds the sprite where it is.
void KeyHold(Sprite& s, u32 ms) {
    // Queued ahead of a growth key, this delays the growth; strips and tiles get their stagger
    // from it.
    s.BeginKey();
    s.KeyDuration(ms);
    s.CommitKey();
}

}  // namespace

TransitionMask::~TransitionMask() = default;

TransitionEffect::TransitionEffect() = default;

TransitionEffect::~TransitionEffect() { FreeBuffers(); }

// Sets the rectangles even when it then refuses the size. StartBuiltIn later takes the scene's
// size from the main sprite's rectangle. On success only the buffer size is noted; the pixels are
// allocated when a mosaic first needs them. On refusal the size stays 0 x 0, so no buffer can be
// made.
int TransitionEffect::Resize(i32 width, i32 height) {
    mainSprite.SetRect(0, 0, width, height);
    effectSprites[0].SetRect(0, 0, width, height);
    effectSprites[1].SetRect(0, 0, width, height);
    FreeBuffers();
    if (!BufferSizeHolds(width, height)) return 0;
    bufferWidth = width;
    bufferHeight = height;
    return 1;
}

int TransitionEffect::BufferSizeHolds(i32 width, i32 height) {
    return width > 0 && height > 0 && width <= kMaxBufferSide && height <= kMaxBufferSide;
}

// Unlike Resize this allocates both buffers at once, and keeps neither, nor the size, if one of
// them fails.
int TransitionEffect::AllocBuffers(i32 width, i32 height) {
    FreeBuffers();
    if (!BufferSizeHolds(width, height)) return 0;
    bufferWidth = width;
    bufferHeight = height;
    if (!HaveBuffers()) {
        FreeBuffers();
        return 0;
    }
    return 1;
}

// Makes a buffer on first use and leaves an existing one, with its pixels, alone. That is sound
// because both places that set a new size free the old buffers first. Returns 0 without a size or
// when memory runs out.
int TransitionEffect::MakeBuffer(std::unique_ptr<u32[]>* buffer) {
    if (*buffer) return 1;
    if (bufferWidth <= 0 || bufferHeight <= 0) return 0;
    const size_t count = size_t(bufferWidth) * size_t(bufferHeight);
    buffer->reset(new (std::nothrow) u32[count]);
    if (!*buffer) return 0;
    std::fill_n(buffer->get(), count, kOpaqueBlack);
    return 1;
}

// Also forgets the size, so MakeBuffer fails until Resize or AllocBuffers sets one again.
// ReleaseBuffers keeps the size, which lets Draw drop the pixels between uses.
void TransitionEffect::FreeBuffers() {
    ReleaseBuffers();
    bufferWidth = bufferHeight = 0;
}

void TransitionEffect::ReleaseBuffers() {
    bufferA.reset();
    bufferB.reset();
    oldSceneRgb.reset();
    // No block size from the ramps, which run between 0 and 10, equals -1, so the next old-scene
    // mosaic is built anew.
    oldMosaicBlock = -1;
}

// Widened before multiplying. At 800 x 600 a full buffer counts 1,920,000 bytes and the packed old
// scene 1,440,000.
i64 TransitionEffect::HeldBufferBytes() const {
    const i64 pixels = i64(bufferWidth) * bufferHeight;
    return (bufferA ? 4 * pixels : 0) + (bufferB ? 4 * pixels : 0) + (oldSceneRgb ? 3 * pixels : 0);
}

int TransitionEffect::HaveBuffers() { return HaveBufferA() && MakeBuffer(&bufferB) ? 1 : 0; }

int TransitionEffect::HaveBufferA() { return MakeBuffer(&bufferA); }

// Refused while a transition is prepared or running, because a second flip would make the old
// scene the new one again. With effects off the targets still flip, but Start then builds no
// sprites and the first Update ends the transition.
int TransitionEffect::Prepare(u32 number, int, int effectsOn) {
    if (running || prepared) return 0;
    prepared = 1;
    effectNumber = effectsOn ? number : TRANSITION_NONE;
    stepKind = TRANSITION_STEP_PREPARED;
    currentTarget = 1 - currentTarget;
    return 1;
}

// Leaves currentTarget alone, so the new scene stays the one on show. Buffers and staging copies
// are not freed here; the next Draw does it when it finds the idle kind.
void TransitionEffect::Reset() {
    drawKind = TRANSITION_DRAW_IDLE;
    effectNumber = TRANSITION_NONE;
    running = 0;
    prepared = 0;
    effectCount = 0;
}

// Each piece starts as a copy of the main sprite and so takes over its place, scale and alpha;
// callers then set only what their effect changes. k has to stay below kTransitionSpriteCount.
Sprite& TransitionEffect::FreshSprite(int k) {
    Sprite& s = effectSprites[k];
    s = mainSprite;
    // A queue left on the main sprite would run ahead of the effect's own keys.
    s.ClearKeys();
    return s;
}

// Does not flip the targets, which lets Update call it again for the fade that follows a mosaic. A
// number that is neither the mask nor built in leaves no sprites, so the first Update finds
// nothing moving and resets.
int TransitionEffect::Start(u32 now) {
    // The mosaics build no sprite of their own and are drawn with this copy.
    effectSprites[0] = mainSprite;
    effectCount = 0;
    // The default has to be set before StartBuiltIn, which replaces it for the mosaics and the
    // card swap.
    stepKind = TRANSITION_STEP_SPRITES;
    if (effectNumber == TRANSITION_MASK) {
        if (mask) mask->SetStartTime(now);
        maskTarget = currentTarget;
        maskStep = 0;
        stepKind = TRANSITION_STEP_MASK;
        drawKind = TRANSITION_DRAW_MASK;
        effectCount = 1;
    } else if (effectNumber >= 1 && effectNumber <= kTransitionBuiltInCount) {
        StartBuiltIn(now);
        for (int k = 0; k < effectCount; ++k) effectSprites[k].StartAt(now);
    }
    running = 1;
    return 1;
}

// Each case puts its sprites in their starting state, queues the keys that lead to the end state,
// and sets how many sprites there are and how Draw layers them. Start then sets the sprites going.
void TransitionEffect::StartBuiltIn(u32 now) {
    const i32 w = mainSprite.current.rectWidth, h = mainSprite.current.rectHeight;
    const float fw = float(w), fh = float(h);
    const i32 halfW = w / 2, halfH = h / 2;
    const float fhalfW = float(halfW), fhalfH = float(halfH);

    switch (effectNumber) {
        case 1:
        case 2:
        case 3: {
            static constexpr u32 kFadeMs[] = {500, 2000, 5000};
            Sprite& s = FreshSprite(0);
            s.SetAlpha(0.0f);
            s.BeginKey();
            s.KeyAlpha(TWEEN_LERP, 1.0f);
            s.KeyDuration(kFadeMs[effectNumber - 1]);
            s.CommitKey();
            effectCount = 1;
            drawKind = TRANSITION_DRAW_NEW_OVER_OLD;
            break;
        }
        // At 800 pixels wide this makes 50 strips (if the sprite limit allows). The last one waits
        // 49 x 25 = 1225 ms and is done at 1625 ms. Effects 8 to 11 pass no stagger, so all their
        // strips grow together.
        case 4: BuildStrips(now, 400, 25, w, h, 0, 0, kStripWidth, 0, 1); break;
        case 5: BuildStrips(now, 400, 25, w, h, w, 0, -kStripWidth, 0, 1); break;
        case 6: BuildStrips(now, 400, 25, w, h, 0, 0, 0, kStripRowStep, 1); break;
        case 7: BuildStrips(now, 400, 25, w, h, 0, h, 0, -kStripRowStep, 1); break;
        case 8: BuildStrips(now, 800, 0, w, h, 0, 0, kStripWidth, 0, 0); break;
        case 9: BuildStrips(now, 800, 0, w, h, w, 0, -kStripWidth, 0, 0); break;
        case 10: BuildStrips(now, 800, 0, w, h, 0, 0, 0, kStripRowStep, 0); break;
        case 11: BuildStrips(now, 800, 0, w, h, 0, h, 0, -kStripRowStep, 0); break;
        case 43: BuildStrips(now, 50, 5, w, h, 0, 0, kStripWidth, 0, 1); break;
        case 44: BuildStrips(now, 50, 5, w, h, w, 0, -kStripWidth, 0, 1); break;
        case 12:
        case 13:
        case 14:
        case 15: {
            // Wipes: the new scene's width or height grows, or the old one's shrinks.
            const bool grow = effectNumber == 12 || effectNumber == 14;
            const bool across = effectNumber <= 13;
            Sprite& s = FreshSprite(0);
            // Only one axis changes: 12 grows the width from 0, 13 shrinks it to 0, and 14 and 15
            // do the same with the height. The rectangle's origin stays at 0, 0.
            const i32 fromW = across && grow ? 0 : w, fromH = !across && grow ? 0 : h;
            const i32 toW = across && !grow ? 0 : w, toH = !across && !grow ? 0 : h;
            s.SetRect(0, 0, fromW, fromH);
            KeyRectTo(s, 0, 0, toW, toH, 1000);
            effectCount = 1;
            drawKind = grow ? TRANSITION_DRAW_NEW_OVER_OLD : TRANSITION_DRAW_OLD_OVER_NEW;
            break;
        }
        case 16:
        case 17: {
            // Two doors: the old scene's halves open, or the new scene's close.
            const bool open = effectNumber == 16;
            // On a scene 800 wide, opening moves the left half from 0 to -400 and the right half
            // from 400 to 800; closing runs the same paths backwards.
            Sprite& left = FreshSprite(0);
            left.SetRect(0, 0, halfW, h);
            left.SetPosition(open ? 0.0f : -fhalfW, 0.0f, left.current.z);
            KeyMove(left, open ? -fhalfW : 0.0f, 0.0f, 1000);
            Sprite& right = FreshSprite(1);
            right.SetRect(halfW, 0, halfW, h);
            right.SetPosition(open ? fhalfW : fw, 0.0f, right.current.z);
            KeyMove(right, open ? fw : fhalfW, 0.0f, 1000);
            effectCount = 2;
            drawKind = open ? TRANSITION_DRAW_OLD_PIECES : TRANSITION_DRAW_NEW_PIECES;
            break;
        }
        case 18:
        case 19: {
            // The same doors turned on their side: the halves part upward and downward (18) or
            // meet in the middle (19).
            const bool open = effectNumber == 18;
            Sprite& top = FreshSprite(0);
            top.SetRect(0, 0, w, halfH);
            top.SetPosition(0.0f, open ? 0.0f : -fhalfH, top.current.z);
            KeyMove(top, 0.0f, open ? -fhalfH : 0.0f, 1000);
            Sprite& bottom = FreshSprite(1);
            bottom.SetRect(0, halfH, w, halfH);
            bottom.SetPosition(0.0f, open ? fhalfH : fh, bottom.current.z);
            KeyMove(bottom, 0.0f, open ? fh : fhalfH, 1000);
            effectCount = 2;
            drawKind = open ? TRANSITION_DRAW_OLD_PIECES : TRANSITION_DRAW_NEW_PIECES;
            break;
        }
        case 20:
        case 21:
        case 22:
        case 23: BuildTiles(now, 1000, 100, w, h, int(effectNumber - 20)); break;
        case 24:
        case 25:
        case 26:
        case 27:
        case 45:
        case 46: {
            // The new scene slides in from one side.
            struct Slide {
                float x, y;
                u32 ms;
            };
            // 45 and 46 are 24 and 25 at 300 ms instead of 1000; the last arm is reached by 46
            // alone.
            const Slide slide = effectNumber == 24   ? Slide{-fw, 0.0f, 1000}
                                : effectNumber == 25 ? Slide{fw, 0.0f, 1000}
                                : effectNumber == 26 ? Slide{0.0f, -fh, 1000}
                                : effectNumber == 27 ? Slide{0.0f, fh, 1000}
                                : effectNumber == 45 ? Slide{-fw, 0.0f, 300}
                                                     : Slide{fw, 0.0f, 300};
            Sprite& s = FreshSprite(0);
            s.SetPosition(slide.x, slide.y, s.current.z);
            KeyMove(s, 0.0f, 0.0f, slide.ms);
            effectCount = 1;
            drawKind = TRANSITION_DRAW_NEW_OVER_OLD;
            break;
        }
        case 28:
        case 29:
        case 30:
        case 31: {
            // The old scene slides out to one side.
            const float x = effectNumber == 28 ? -fw : effectNumber == 29 ? fw : 0.0f;
            // The two choices together give 28 left, 29 right, 30 up and 31 down, with the other
            // axis held at 0.
            const float y = effectNumber == 30 ? -fh : effectNumber == 31 ? fh : 0.0f;
            Sprite& s = FreshSprite(0);
            s.SetPosition(0.0f, 0.0f, s.current.z);
            KeyMove(s, x, y, 1000);
            effectCount = 1;
            drawKind = TRANSITION_DRAW_OLD_OVER_NEW;
            break;
        }
        case 32:
        case 33:
            // The old scene into blocks; then the new one out of blocks (32) or a fade (33).
            StartRamp(now, effectNumber == 32 ? kMosaicMs : kMosaicBeforeFadeMs, 0, kMosaicBlocks);
            effectCount = 1;
            // The step kind picks the second stage: Update starts either a falling ramp on the new
            // scene or the plain fade when this ramp is over.
            stepKind = effectNumber == 32 ? TRANSITION_STEP_RAMP_THEN_MOSAIC : TRANSITION_STEP_RAMP_THEN_FADE;
            drawKind = TRANSITION_DRAW_OLD_MOSAIC;
            break;
        case 34: {
            // Card swap: the old scene moves left and shrinks while the new one
            // moves right and grows; then they change places.
            Sprite& old = FreshSprite(0);
            // Sprite 0 is the card in front in both stages, so the old scene has it now and the
            // new scene takes it in StartCardSwapSecondStage. Passing the target alpha back keeps
            // each card's opacity.
            KeyZoom(old, -kCardSwapX, 0.5f, old.target.alpha, kCardSwapMs);
            Sprite& fresh = FreshSprite(1);
            fresh.SetScale(0.25f, 0.25f, fresh.current.scaleZ);
            KeyZoom(fresh, kCardSwapX, 0.5f, fresh.target.alpha, kCardSwapMs);
            effectCount = 2;
            stepKind = TRANSITION_STEP_CARD_SWAP;
            drawKind = TRANSITION_DRAW_OLD_IN_FRONT;
            break;
        }
        case 35:
        case 36:
        case 37:
        case 38: {
            // Zooms about the middle of the screen while fading.
            const bool in = effectNumber == 35 || effectNumber == 37;
            const float away = effectNumber <= 36 ? 2.0f : 0.5f;
            Sprite& s = FreshSprite(0);
            s.SetScale(in ? away : 1.0f, in ? away : 1.0f, s.current.scaleZ);
            s.SetAlpha(in ? 0.0f : 1.0f);
            KeyZoom(s, s.target.x, in ? 1.0f : away, in ? 1.0f : 0.0f, 500);
            effectCount = 1;
            drawKind = in ? TRANSITION_DRAW_NEW_OVER_OLD : TRANSITION_DRAW_OLD_OVER_NEW;
            break;
        }
        case 39:
        case 40: {
            // Halves: the old scene's wipe away toward the left and right edges
            // (39), the new scene's grow from them (40). The right half is placed
            // at the right edge and rides its width (velocity mode) so that it
            // stays anchored there.
            const bool away = effectNumber == 39;
            Sprite& left = FreshSprite(0);
            left.SetPosition(0.0f, 0.0f, left.current.z);
            left.SetRect(0, 0, away ? halfW : 0, h);
            KeyRectTo(left, 0, 0, away ? 0 : halfW, h, 1000);
            Sprite& right = FreshSprite(1);
            right.SetPosition(fw, 0.0f, right.current.z);
            // Source x and width add up to w at both ends, so the piece keeps showing the
            // picture's right edge. For 39 at 800 wide they go from 400 + 400 to 800 + 0; for 40
            // they run the other way.
            right.SetRect(away ? halfW : w, 0, away ? halfW : 0, h);
            right.BeginKey();
            right.KeyRectModes(TWEEN_LERP, i16(away ? w : halfW), TWEEN_NONE, 0, TWEEN_VELOCITY, i16(away ? 0 : halfW),
                               TWEEN_NONE, i16(h));
            right.KeyDuration(1000);
            right.CommitKey();
            effectCount = 2;
            drawKind = away ? TRANSITION_DRAW_OLD_PIECES : TRANSITION_DRAW_NEW_PIECES;
            break;
        }
        case 41:
        case 42: {
            // As 39 and 40 with the top and bottom halves.
            const bool away = effectNumber == 41;
            Sprite& top = FreshSprite(0);
            top.SetPosition(0.0f, 0.0f, top.current.z);
            top.SetRect(0, 0, w, away ? halfH : 0);
            KeyRectTo(top, 0, 0, w, away ? 0 : halfH, 1000);
            Sprite& bottom = FreshSprite(1);
            bottom.SetPosition(0.0f, fh, bottom.current.z);
            // As with the right half, y and height add up to h at both ends, here to keep the
            // picture's bottom edge in the piece.
            bottom.SetRect(0, away ? halfH : h, w, away ? halfH : 0);
            bottom.BeginKey();
            bottom.KeyRectModes(TWEEN_NONE, 0, TWEEN_LERP, i16(away ? h : halfH), TWEEN_NONE, i16(w), TWEEN_VELOCITY,
                                i16(away ? 0 : halfH));
            bottom.KeyDuration(1000);
            bottom.CommitKey();
            effectCount = 2;
            drawKind = away ? TRANSITION_DRAW_OLD_PIECES : TRANSITION_DRAW_NEW_PIECES;
            break;
        }
        default: break;
    }
}

// A nonzero dx makes upright strips and dy is then ignored; otherwise dy makes level ones. x0 or
// y0 is the edge where the first strip starts. With both steps 0 nothing is built and 0 is
// returned.
int TransitionEffect::BuildStrips(u32 now, u32 duration, u32 stagger, i32 width, i32 height, i32 x0, i32 y0, i32 dx,
                                  i32 dy, int staggered) {
    const bool across = dx != 0;
    if (!across && dy == 0) return 0;
    const int count = ClampCount(across ? width / kStripWidth : height / kStripRowStep);
    for (int k = 0; k < count; ++k) {
        const i32 x = across ? x0 + k * dx : 0, y = across ? 0 : y0 + k * dy;
        Sprite& s = FreshSprite(k);
        // Place and source rectangle use the same coordinates, so a strip uncovers the part of the
        // new scene that belongs where it stands.
        s.SetPosition(float(x), float(y), s.current.z);
        s.SetRect(x, y, across ? 0 : width, across ? height : 0);
        if (staggered && k >= 1) KeyHold(s, u32(k) * stagger);
        // A strip of a negative step grows from its far edge: its place and its
        // source move back while it widens.
        const i32 back = (across ? dx : dy) < 0 ? kStripWidth : 0;
        // Effect 5 at 800 wide: strip 0 starts at x 800 with no width and ends at 784 with width
        // 16, covering 784 to 800. With a positive step the start point stays put.
        const i32 toX = across ? x - back : x, toY = across ? y : y - back;
        s.BeginKey();
        s.KeyPosition(TWEEN_LERP, float(toX), TWEEN_LERP, float(toY), TWEEN_NONE, s.target.z);
        s.KeyRect(TWEEN_LERP, i16(toX), i16(toY), i16(across ? kStripWidth : width),
                  i16(across ? height : kStripWidth));
        s.KeyDuration(duration);
        s.CommitKey();
        s.StartAt(now);
    }
    effectCount = count;
    drawKind = TRANSITION_DRAW_NEW_PIECES;
    return 1;
}

// Tiles are numbered row by row from the chosen corner, but they start by diagonal, so the new
// scene spreads from that corner. A corner outside 0 to 3 is refused before anything changes.
int TransitionEffect::BuildTiles(u32 now, u32 duration, u32 stagger, i32 width, i32 height, int corner) {
    if (corner < 0 || corner > 3) return 0;
    const TileCorner& c = kTileCorners[corner];
    const i32 rows = height / kTileSide, cols = width / kTileSide;
    // A scene smaller than one tile has no columns or no rows; leaving here also keeps the
    // division by cols below from being by zero.
    if (rows <= 0 || cols <= 0) {
        effectCount = 0;
        return 0;
    }
    // For the bottom right corner at 800 x 600 the first tile is at 760, 560 and the steps are -40
    // on both axes.
    const i32 firstX = c.firstRight ? width - kTileSide : 0, firstY = c.firstBottom ? height - kTileSide : 0;
    const i32 colStep = c.firstRight ? -kTileSide : kTileSide, rowStep = c.firstBottom ? -kTileSide : kTileSide;
    // If the sprite limit cuts the count, the tiles left out are those farthest along in row
    // order, and the old scene stays visible there.
    const int count = ClampCount(i64(rows) * cols);
    for (int k = 0; k < count; ++k) {
        const i32 i = k / cols, j = k % cols;
        const i32 x = firstX + j * colStep, y = firstY + i * rowStep;
        Sprite& s = FreshSprite(k);
        s.SetPosition(float(x + c.growX), float(y + c.growY), s.current.z);
        s.SetRect(x + c.growX, y + c.growY, 0, 0);
        // The tile in row 2, column 3 waits 5 x stagger, or 500 ms at a stagger of 100. The first
        // tile gets no hold and starts at once.
        if (i + j > 0) KeyHold(s, u32(i + j) * stagger);
        // In velocity mode a side grows leftward or upward from the far corner.
        s.BeginKey();
        s.KeyRectModes(c.modeX, i16(x), c.modeY, i16(y), c.modeWidth, i16(kTileSide), c.modeHeight, i16(kTileSide));
        s.KeyDuration(duration);
        s.CommitKey();
        s.StartAt(now);
    }
    effectCount = count;
    drawKind = TRANSITION_DRAW_NEW_PIECES;
    return 1;
}

int TransitionEffect::StartRamp(u32 startTime, u32 duration, i32 from, i32 to) {
    rampStartTime = startTime;
    rampDuration = duration;
    rampFrom = from;
    rampTo = to;
    // The ramp begins at its start value, so the frame it starts in shows no jump.
    rampValue = from;
    return 1;
}

// Returns 1 while the ramp runs and 0 once it is over, when rampValue is exactly rampTo. The
// unsigned difference stays right when the clock wraps around. At elapsed equal to the duration
// the end value is reached but the call still returns 1, so a frame can show it.
int TransitionEffect::RampProgress(u32 now) {
    const u32 elapsed = now - rampStartTime;
    int result = 1;
    float t = 1.0f;
    if (rampDuration == 0 || elapsed > rampDuration) {
        result = 0;
    } else {
        t = float(elapsed) / float(rampDuration);
    }
    // Truncates toward zero: going from 0 to 10 in 800 ms, 200 ms gives 2.5 and so 2. The value
    // therefore changes in a few steps, which lets Draw keep one set of blocks for several frames.
    rampValue = rampFrom + i32(float(rampTo - rampFrom) * t);
    return result;
}

// A stays untouched and the result goes to B, so each block size is cut from the original picture
// and not from earlier blocks.
int TransitionEffect::Mosaic(i32 block) {
    if (!HaveBuffers()) return 0;
    MosaicPixels(bufferA.get(), bufferB.get(), bufferWidth, bufferHeight, block);
    return 1;
}

int TransitionEffect::UpdateSprites(u32 now) {
    int moving = 0;
    // Does not stop at the first moving sprite, since all of them have to advance in this frame.
    for (int k = 0; k < effectCount; ++k)
        if (effectSprites[k].Update(now, 0)) moving = 1;
    return moving;
}

// Picks up where the first stage ended, at 250 to either side and scale 0.5. FreshSprite copies
// the main sprite again, so those values have to be set anew. The sprites are started here because
// Start does not run for this stage.
void TransitionEffect::StartCardSwapSecondStage(u32 now) {
    Sprite& fresh = FreshSprite(0);
    fresh.SetPosition(kCardSwapX, fresh.current.y, fresh.current.z);
    fresh.SetScale(0.5f, 0.5f, fresh.current.scaleZ);
    KeyZoom(fresh, 0.0f, 1.0f, fresh.target.alpha, kCardSwapMs);
    Sprite& old = FreshSprite(1);
    old.SetPosition(-kCardSwapX, old.current.y, old.current.z);
    old.SetScale(0.5f, 0.5f, old.current.scaleZ);
    KeyZoom(old, 0.0f, 0.25f, old.target.alpha, kCardSwapMs);
    fresh.StartAt(now);
    old.StartAt(now);
    stepKind = TRANSITION_STEP_SPRITES;
    drawKind = TRANSITION_DRAW_NEW_IN_FRONT;
    effectCount = 2;
}

// Returns 0 only when nothing is running; the call that ends the transition still returns 1.
// finish ends it at once, whatever stage it is in.
int TransitionEffect::Update(u32 now, int finish) {
    if (!running) return 0;
    if (finish) {
        Reset();
        return 1;
    }
    switch (stepKind) {
        case TRANSITION_STEP_RAMP_THEN_FADE:
            if (RampProgress(now)) return 1;
            // Reset clears the effect number, so the fade's number is set after it. Prepare is not
            // called, so the targets keep their roles and the new scene fades in over the old
            // target, which holds the last blocks written to it.
            Reset();
            effectNumber = TRANSITION_FADE;
            Start(now);
            return 1;
        case TRANSITION_STEP_RAMP_THEN_MOSAIC:
            if (RampProgress(now)) return 1;
            // Counts the blocks back from 10 to 0 on the new scene. StartRamp sets the value to 10
            // right away, so the scenes change over at the coarsest blocks.
            StartRamp(now, kMosaicMs, kMosaicBlocks, 0);
            effectCount = 1;
            stepKind = TRANSITION_STEP_RAMP_THEN_END;
            drawKind = TRANSITION_DRAW_NEW_MOSAIC;
            return 1;
        case TRANSITION_STEP_RAMP_THEN_END:
            if (RampProgress(now)) return 1;
            Reset();
            return 1;
        case TRANSITION_STEP_CARD_SWAP:
            if (UpdateSprites(now)) return 1;
            StartCardSwapSecondStage(now);
            return 1;
        case TRANSITION_STEP_MASK:
            // Without a mask the step is 0 and the transition ends on this call.
            maskStep = mask ? mask->Step(now) : 0;
            if (maskStep) return 1;
            Reset();
            return 1;
        case TRANSITION_STEP_SPRITES:
            if (UpdateSprites(now)) return 1;
            Reset();
            return 1;
        default: Reset(); return 1;
    }
}

// Null for an index other than 0 or 1, and the entry itself may be null too, so callers check the
// result.
RenderTarget* TransitionEffect::Target(const TransitionCanvas& canvas, int target) const {
    return target == 0 || target == 1 ? canvas.targets[target] : nullptr;
}

int TransitionEffect::DrawTarget(const TransitionCanvas& canvas, int target, const SpriteState& s) const {
    const RenderTarget* rt = Target(canvas, target);
    if (!rt || !canvas.renderer) return 0;
    // The canvas offset is added before the mirroring below, so it turns with the sprite: x 250
    // with offset 10 becomes 260 or -260.
    float x = s.x + canvas.offsetX;
    const float y = s.y + canvas.offsetY;
    // The world quad runs x the other way.
    if (canvas.renderer->mode != DRAW_D3DX_SPRITE) x = -x;
    return canvas.renderer->Draw(rt->texture, x, y, s.z, int(rt->textureWidth), int(rt->textureHeight), float(s.rectX),
                                 float(s.rectY), float(s.rectWidth), float(s.rectHeight), s.alpha, s.scaleX, s.scaleY,
                                 -s.rotX, s.rotY, -s.rotZ, kDrawCentreMiddle, kDrawCentreMiddle);
}

// Has to run after Prepare, which decides which target is old, and after the last Draw of another
// kind, since that would release what is read here. On success the scene is held either in bufferA
// or packed in oldSceneRgb, and MosaicOldScene looks for the packed form first.
int TransitionEffect::ReadOldScene(const TransitionCanvas& canvas) {
    RenderTarget* old = Target(canvas, 1 - currentTarget);
    if (!old || !HaveBufferA()) return 0;
    usedStaging = 1;
    oldSceneRgb.reset();
    oldMosaicBlock = -1;
    if (!old->ReadPixelsInto(canvas.device, bufferA.get(), u32(bufferWidth), u32(bufferHeight))) return 0;
    // A scene of one alpha (an opaque one, as a rule) is kept in three bytes
    // a pixel for the rest of the transition.
    const size_t count = size_t(bufferWidth) * size_t(bufferHeight);
    const u32* a = bufferA.get();
    // There is a first pixel to look at, because HaveBufferA fails for an empty size. One
    // differing alpha is enough to keep the full four bytes.
    const u32 alpha = a[0] & 0xFF000000u;
    for (size_t i = 0; i < count; ++i)
        if ((a[i] & 0xFF000000u) != alpha) return 1;
    std::unique_ptr<u8[]> rgb(new (std::nothrow) u8[count * 3]);
    // Packing only saves memory: without room for it the scene stays in bufferA and the read still
    // counts as done.
    if (!rgb) return 1;
    for (size_t i = 0; i < count; ++i) {
        rgb[3 * i] = u8(a[i]);
        rgb[3 * i + 1] = u8(a[i] >> 8);
        rgb[3 * i + 2] = u8(a[i] >> 16);
    }
    // The shared alpha is kept beside the colours so that the pixels can be rebuilt exactly, and
    // bufferA is then given up.
    oldSceneRgb = std::move(rgb);
    oldSceneAlpha = alpha;
    bufferA.reset();
    return 1;
}

// Either way the blocks end up in B and the source is kept for the next block size. The packed
// scene is first unpacked into B and blocked up in place, so no second full buffer is needed.
int TransitionEffect::MosaicOldScene(i32 block) {
    if (!oldSceneRgb) return Mosaic(block);
    if (!MakeBuffer(&bufferB)) return 0;
    const size_t count = size_t(bufferWidth) * size_t(bufferHeight);
    const u8* rgb = oldSceneRgb.get();
    u32* b = bufferB.get();
    // The bytes are blue, green, red: 10, 20, 30 in hex with alpha FF000000 give FF302010.
    for (size_t i = 0; i < count; ++i, rgb += 3) b[i] = oldSceneAlpha | u32(rgb[2]) << 16 | u32(rgb[1]) << 8 | rgb[0];
    MosaicPixels(b, b, bufferWidth, bufferHeight, block);
    return 1;
}

// Frees what this kind does not need, then paints back to front, so the target drawn later covers
// the earlier one. mainState is the main sprite's state as the caller wants it shown this frame.
int TransitionEffect::Draw(const TransitionCanvas& canvas, const SpriteState& mainState) {
    const int fresh = currentTarget, old = 1 - currentTarget;
    // Only the mosaics work on the buffers: any other kind lets them go (a
    // fade after the old scene's mosaic), and between transitions the
    // targets' staging copies go too, so a page that waits pays for none.
    if (drawKind != TRANSITION_DRAW_NEW_MOSAIC && drawKind != TRANSITION_DRAW_OLD_MOSAIC) ReleaseBuffers();
    if (drawKind == TRANSITION_DRAW_IDLE) {
        if (usedStaging)
            for (RenderTarget* t : canvas.targets)
                if (t) t->staging.reset();
        // Cleared so that later idle frames skip the release until a mosaic or mask uses staging
        // copies again.
        usedStaging = 0;
    }
    // The kinds that move pixels move those of one target; the other's
    // staging copy is of no more use (the old scene's mosaic hands over to
    // the new one's).
    const bool movesOld = drawKind == TRANSITION_DRAW_OLD_MOSAIC;
    const bool movesNew = drawKind == TRANSITION_DRAW_NEW_MOSAIC || drawKind == TRANSITION_DRAW_MASK;
    if (usedStaging && (movesOld || movesNew))
        if (RenderTarget* idle = Target(canvas, movesOld ? fresh : old)) idle->staging.reset();
    switch (drawKind) {
        case TRANSITION_DRAW_NEW_OVER_OLD:
            DrawTarget(canvas, old, mainState);
            DrawTarget(canvas, fresh, effectSprites[0].current);
            break;
        case TRANSITION_DRAW_OLD_OVER_NEW:
            DrawTarget(canvas, fresh, mainState);
            DrawTarget(canvas, old, effectSprites[0].current);
            break;
        case TRANSITION_DRAW_NEW_IN_FRONT:
            // Sprite 0 is drawn last, and so in front, in both card kinds; only the scene it
            // carries differs.
            DrawTarget(canvas, old, effectSprites[1].current);
            DrawTarget(canvas, fresh, effectSprites[0].current);
            break;
        case TRANSITION_DRAW_OLD_IN_FRONT:
            DrawTarget(canvas, fresh, effectSprites[1].current);
            DrawTarget(canvas, old, effectSprites[0].current);
            break;
        case TRANSITION_DRAW_NEW_PIECES:
            // The old scene stays still under the pieces, even while the stage quakes.
            DrawTarget(canvas, old, mainSprite.current);
            for (int k = 0; k < effectCount; ++k) DrawTarget(canvas, fresh, effectSprites[k].current);
            break;
        case TRANSITION_DRAW_OLD_PIECES:
            DrawTarget(canvas, fresh, mainState);
            for (int k = 0; k < effectCount; ++k) DrawTarget(canvas, old, effectSprites[k].current);
            break;
        case TRANSITION_DRAW_NEW_MOSAIC: {
            DrawTarget(canvas, old, mainState);
            RenderTarget* target = Target(canvas, fresh);
            // The new scene is read afresh each frame and blocked up where it
            // was read: the old scene's copy has had its day.
            bufferB.reset();
            oldSceneRgb.reset();
            // Noted before the read is tried, so the staging copies are released later even if it
            // fails.
            if (target && HaveBufferA()) usedStaging = 1;
            if (target && bufferA &&
                target->ReadPixelsInto(canvas.device, bufferA.get(), u32(bufferWidth), u32(bufferHeight))) {
                // The blocks are written back into the target itself, so the new scene has to be
                // rendered into it again before the next Draw; otherwise blocks would be cut from
                // blocks. If the buffer or the read fails, the scene is drawn unblocked.
                MosaicPixels(bufferA.get(), bufferA.get(), bufferWidth, bufferHeight, rampValue);
                target->WritePixelsFrom(canvas.device, bufferA.get(), u32(bufferWidth), u32(bufferHeight));
            }
            DrawTarget(canvas, fresh, effectSprites[0].current);
            break;
        }
        case TRANSITION_DRAW_OLD_MOSAIC: {
            DrawTarget(canvas, fresh, mainState);
            RenderTarget* target = Target(canvas, old);
            if (target) usedStaging = 1;
            // The ramp changes the blocks a few times only: the target keeps
            // the last ones, and B is needed just while they are written.
            const bool kept = target && target->surface && oldMosaicBlock == rampValue &&
                              oldMosaicVersion == target->surface->Version();
            // Skipped while the target still holds blocks of this size. A failed write leaves the
            // noted size as it was, so the next frame tries again.
            if (target && !kept && MosaicOldScene(rampValue)) {
                if (target->WritePixelsFrom(canvas.device, bufferB.get(), u32(bufferWidth), u32(bufferHeight)) &&
                    target->surface) {
                    oldMosaicBlock = rampValue;
                    // Taken after the write, because writing changes the version. If something
                    // else writes to the surface later, the numbers differ and the blocks are
                    // built again.
                    oldMosaicVersion = target->surface->Version();
                }
                bufferB.reset();
            }
            DrawTarget(canvas, old, effectSprites[0].current);
            break;
        }
        case TRANSITION_DRAW_MASK: {
            DrawTarget(canvas, old, mainState);
            RenderTarget* target = Target(canvas, fresh);
            i32 w = 0, h = 0;
            const u8* alpha = mask ? mask->Alpha(&w, &h) : nullptr;
            // Without usable mask data the new scene is drawn with the alpha its target already
            // has.
            if (target && alpha && w > 0 && h > 0) {
                usedStaging = 1;
                target->WriteAlpha(canvas.device, alpha, u32(w), u32(h));
            }
            // The mask has no moving sprite: the alpha just written decides where the old scene
            // shows through, and both scenes are placed by mainState.
            DrawTarget(canvas, fresh, mainState);
            break;
        }
        // Outside a transition, only the target that currentTarget names is drawn.
        default: DrawTarget(canvas, fresh, mainState); break;
    }
    return 1;
}
