/*
 * Holds a sprite's animated state and its queue of keyframes. A key is built by BeginKey, the Key
 * setters and CommitKey, in that order, in the slot at index keyCount. NextKey takes the oldest
 * key off the queue as the new target, records where the segment starts and how far each value has
 * to go, and moves the segment's clock on. The plain setters bypass the queue and write current,
 * start and target alike.
 */
#include "engine/graphics/sprite.h"

#include <cstring>
#include <initializer_list>

namespace {

// Spin modes survive ClearModes, so a key made from a spinning state goes on spinning unless it
// sets another rotation mode.
bool IsSpin(u16 mode) { return mode == TWEEN_SPIN_FORWARD || mode == TWEEN_SPIN_BACKWARD; }

// The "clear modes" rule: a copied state keeps its spins and rectangle modes only.
void ClearModes(SpriteState* s) {
    s->posModeX = s->posModeY = s->posModeZ = 0;
    s->scaleModeX = s->scaleModeY = s->scaleModeZ = 0;
    s->alphaMode = 0;
    if (!IsSpin(s->rotModeX)) s->rotModeX = 0;
    if (!IsSpin(s->rotModeY)) s->rotModeY = 0;
    if (!IsSpin(s->rotModeZ)) s->rotModeZ = 0;
}

// Rectangle values may come from save files: subtract without signed overflow.
i32 WrappingSub(i32 a, i32 b) { return static_cast<i32>(static_cast<u32>(a) - static_cast<u32>(b)); }

// Checks the slot against the array size, not against keyCount, so slots that aren't queued are
// valid too.
bool ValidKey(int key) { return key >= 0 && key < kSpriteKeyCount; }

}  // namespace

void SpriteState::Reset(int resetRect) {
    i32 rx = rectX, ry = rectY, rw = rectWidth, rh = rectHeight;
    // Zeroing by memset needs the struct to stay plain data. Scale, alpha and the factors are then
    // set to 1, since 0 would make the sprite vanish.
    std::memset(this, 0, sizeof(*this));
    scaleX = scaleY = scaleZ = 1.0f;
    alpha = 1.0f;
    for (float& f : factors) f = 1.0f;
    // Only the rectangle's values are kept; its modes are zeroed either way.
    if (!resetRect) {
        rectX = rx;
        rectY = ry;
        rectWidth = rw;
        rectHeight = rh;
    }
}

Sprite::Sprite() {
    current.Reset(1);
    start.Reset(1);
    target.Reset(1);
    // Cleared here because Reset leaves delta alone.
    delta.Reset(1);
    reserved = 0;
    Reset(1);
}

Sprite::~Sprite() = default;

// Returns the states, queue, cells, clock and centre to their defaults. With resetRects 0 the
// rectangles survive, so the sprite keeps its part of the image.
void Sprite::Reset(int resetRects) {
    current.Reset(resetRects);
    start.Reset(resetRects);
    target.Reset(resetRects);
    // Blank keys stay blank whichever way they are reset.
    if (resetRects || !keys.Made())
        keys.Clear();
    else
        for (int i = 0; i < kSpriteKeyCount; ++i) keys.Edit(i).Reset(0);
    keyCount = 0;
    keysPending = 0;
    cells.Clear();
    frameLastNumber = loopStartCell = lastCell = loopEndCell = currentCell = 0;
    startTime = endTime = frameStartTime = nextCellTime = 0;
    centreX = centreY = kSpriteCentreMiddle;
}

// Stops the animation but leaves the sprite as it looks now: position, scale, alpha and rectangles
// stay. The durations must go too, because NextKey adds the target's to startTime.
void Sprite::ClearKeys() {
    current.duration = start.duration = target.duration = 0;
    keys.Clear();
    keyCount = 0;
    keysPending = 0;
    cells.Clear();
    frameLastNumber = loopStartCell = lastCell = loopEndCell = currentCell = 0;
    startTime = endTime = frameStartTime = nextCellTime = 0;
}

int Sprite::SetPosition(float x, float y, float z) {
    // All three states get the value, so it shows at once and the next key moves on from it. Keys
    // already queued keep their own values. The other setters work the same way.
    for (SpriteState* s : {&current, &start, &target}) {
        s->x = x;
        s->y = y;
        s->z = z;
    }
    return 1;
}

int Sprite::SetPositionModes(u16 x, u16 y, u16 z) {
    for (SpriteState* s : {&current, &start, &target}) {
        s->posModeX = x;
        s->posModeY = y;
        s->posModeZ = z;
    }
    return 1;
}

int Sprite::SetRotation(float x, float y, float z) {
    for (SpriteState* s : {&current, &start, &target}) {
        s->rotX = x;
        s->rotY = y;
        s->rotZ = z;
    }
    return 1;
}

int Sprite::SetRotationModes(u16 x, u16 y, u16 z) {
    for (SpriteState* s : {&current, &start, &target}) {
        s->rotModeX = x;
        s->rotModeY = y;
        s->rotModeZ = z;
    }
    return 1;
}

int Sprite::SetScale(float x, float y, float z) {
    for (SpriteState* s : {&current, &start, &target}) {
        s->scaleX = x;
        s->scaleY = y;
        s->scaleZ = z;
    }
    return 1;
}

int Sprite::SetScaleModes(u16 x, u16 y, u16 z) {
    for (SpriteState* s : {&current, &start, &target}) {
        s->scaleModeX = x;
        s->scaleModeY = y;
        s->scaleModeZ = z;
    }
    return 1;
}

int Sprite::SetAlpha(float alpha) {
    for (SpriteState* s : {&current, &start, &target}) s->alpha = alpha;
    return 1;
}

int Sprite::SetAlphaMode(u16 mode) {
    for (SpriteState* s : {&current, &start, &target}) s->alphaMode = mode;
    return 1;
}

int Sprite::SetAlphaAndMode(float alpha, u16 mode) {
    SetAlpha(alpha);
    return SetAlphaMode(mode);
}

int Sprite::SetRect(i32 x, i32 y, i32 width, i32 height) {
    for (SpriteState* s : {&current, &start, &target}) {
        s->rectX = x;
        s->rectY = y;
        s->rectWidth = width;
        s->rectHeight = height;
    }
    return 1;
}

int Sprite::SetDuration(u32 ms) {
    for (SpriteState* s : {&current, &start, &target}) s->duration = ms;
    return 1;
}

// The draft begins as a copy of the last committed key, or of the target when none is queued. A
// key that sets only alpha therefore keeps the position, scale and duration before it. With two
// keys committed, the draft is slot 2, copied from slot 1.
int Sprite::BeginKey() {
    SpriteState& k = keys.Edit(keyCount);
    k = keyCount == 0 ? target : keys[keyCount - 1];
    ClearModes(&k);
    return 1;
}

int Sprite::KeyPosition(u16 modeX, float x, u16 modeY, float y, u16 modeZ, float z) {
    SpriteState& k = keys.Edit(keyCount);
    k.posModeX = modeX;
    k.x = x;
    k.posModeY = modeY;
    k.y = y;
    k.posModeZ = modeZ;
    k.z = z;
    return 1;
}

int Sprite::KeyPositionPhase(u16 modeX, float x, float phaseX, u16 modeY, float y, float phaseY, u16 modeZ, float z,
                             float phaseZ) {
    // KeyPosition doesn't touch the phases, so they are set separately here.
    KeyPosition(modeX, x, modeY, y, modeZ, z);
    SpriteState& k = keys.Edit(keyCount);
    k.phaseX = phaseX;
    k.phaseY = phaseY;
    k.phaseZ = phaseZ;
    return 1;
}

int Sprite::KeyRotation(u16 modeX, float x, u16 modeY, float y, u16 modeZ, float z) {
    SpriteState& k = keys.Edit(keyCount);
    k.rotModeX = modeX;
    k.rotX = x;
    k.rotModeY = modeY;
    k.rotY = y;
    k.rotModeZ = modeZ;
    k.rotZ = z;
    return 1;
}

int Sprite::KeyScale(u16 modeX, float x, u16 modeY, float y, u16 modeZ, float z) {
    SpriteState& k = keys.Edit(keyCount);
    k.scaleModeX = modeX;
    k.scaleX = x;
    k.scaleModeY = modeY;
    k.scaleY = y;
    k.scaleModeZ = modeZ;
    k.scaleZ = z;
    return 1;
}

int Sprite::KeyAlpha(u16 mode, float alpha) {
    SpriteState& k = keys.Edit(keyCount);
    k.alphaMode = mode;
    k.alpha = alpha;
    return 1;
}

int Sprite::KeyRect(u16 mode, i16 x, i16 y, i16 width, i16 height) {
    return KeyRectModes(mode, x, mode, y, mode, width, mode, height);
}

// The values are 16-bit here, unlike the 32-bit ones of SetRect.
int Sprite::KeyRectModes(u16 modeX, i16 x, u16 modeY, i16 y, u16 modeWidth, i16 width, u16 modeHeight, i16 height) {
    SpriteState& k = keys.Edit(keyCount);
    k.rectModeX = modeX;
    k.rectX = x;
    k.rectModeY = modeY;
    k.rectY = y;
    k.rectModeWidth = modeWidth;
    k.rectWidth = width;
    k.rectModeHeight = modeHeight;
    k.rectHeight = height;
    return 1;
}

int Sprite::KeyDuration(u32 ms) {
    keys.Edit(keyCount).duration = ms;
    return 1;
}

int Sprite::CommitKey() {
    // When the queue is full the draft isn't counted, and the next BeginKey writes over it.
    if (keyCount >= kSpriteMaxCommittedKeys) return 0;
    keyCount++;
    keysPending = 1;
    return 1;
}

// Writes the target into a slot without changing keyCount, so this alone doesn't queue a key.
int Sprite::StoreKey(int key, int clearModes) {
    if (!ValidKey(key)) return 0;
    keys.Edit(key) = target;
    if (clearModes) ClearModes(&keys.Edit(key));
    return 1;
}

int Sprite::CopyKey(int dest, int source, int clearModes) {
    if (!ValidKey(dest) || !ValidKey(source) || dest == source) return 0;
    keys.Set(dest, keys[source]);
    if (clearModes && keys.Made()) ClearModes(&keys.Edit(dest));
    return 1;
}

void Sprite::SnapToTarget(int keepModes) {
    current = target;
    if (!keepModes) ClearModes(&current);
}

void Sprite::StartAt(u32 time) {
    // 0 is kept free so a started sprite is told apart from a reset one.
    if (time == 0) time = 1;
    // Both ends are the same until NextKey adds a segment's duration to endTime.
    startTime = endTime = time;
}

// Starts the next segment, or returns 0 when the queue is empty. With snap set it begins at the
// old target exactly, even if the last frame fell short of it; otherwise it begins wherever the
// sprite is now.
int Sprite::NextKey(int snap) {
    if (keyCount <= 0) return 0;
    if (snap) {
        start = target;
        SnapToTarget(0);
    } else {
        start = current;
    }

    // Read before the target is overwritten, since the clock below needs the finished segment's
    // length.
    u32 oldDuration = target.duration;
    target = keys[0];
    // Current takes the new modes but keeps its values, which are still those of start, so the
    // picture doesn't jump.
    current.posModeX = target.posModeX;
    current.posModeY = target.posModeY;
    current.posModeZ = target.posModeZ;
    current.rotModeX = target.rotModeX;
    current.rotModeY = target.rotModeY;
    current.rotModeZ = target.rotModeZ;
    current.scaleModeX = target.scaleModeX;
    current.scaleModeY = target.scaleModeY;
    current.scaleModeZ = target.scaleModeZ;
    current.alphaMode = target.alphaMode;
    current.rectModeX = target.rectModeX;
    current.rectModeY = target.rectModeY;
    current.rectModeWidth = target.rectModeWidth;
    current.rectModeHeight = target.rectModeHeight;

    // Moves the remaining keys down one slot so that the oldest is at index 0 again.
    for (int i = 1; i < keyCount; i++) keys.Set(i - 1, keys[i]);
    keyCount--;

    delta.x = target.x - start.x;
    delta.y = target.y - start.y;
    delta.z = target.z - start.z;
    delta.phaseX = target.phaseX - start.phaseX;
    delta.phaseY = target.phaseY - start.phaseY;
    delta.phaseZ = target.phaseZ - start.phaseZ;
    // Rotation has its own rule because its mode also decides which way round to turn.
    RotationDelta(target.rotModeX, &delta.rotX, start.rotX, target.rotX);
    RotationDelta(target.rotModeY, &delta.rotY, start.rotY, target.rotY);
    RotationDelta(target.rotModeZ, &delta.rotZ, start.rotZ, target.rotZ);
    delta.scaleX = target.scaleX - start.scaleX;
    delta.scaleY = target.scaleY - start.scaleY;
    delta.scaleZ = target.scaleZ - start.scaleZ;
    delta.alpha = target.alpha - start.alpha;
    for (int i = 0; i < 4; i++) delta.factors[i] = target.factors[i] - start.factors[i];
    delta.rectX = WrappingSub(target.rectX, start.rectX);
    delta.rectY = WrappingSub(target.rectY, start.rectY);
    delta.rectWidth = WrappingSub(target.rectWidth, start.rectWidth);
    delta.rectHeight = WrappingSub(target.rectHeight, start.rectHeight);

    // Segments join end to end. Started at 1000 with keys of 100 and 200 ms, the first runs from
    // 1000 to 1100 and the second from 1100 to 1300, however late the frame that calls this.
    startTime += oldDuration;
    endTime += target.duration;
    keysPending = 0;
    return 1;
}

void Sprite::GetFinalState(SpriteState* out) const {
    *out = target;
    // A pending flag without a committed key only comes from a damaged record.
    if (keysPending && keyCount > 0) *out = keys[keyCount - 1];
}

void Sprite::SetAllStates(const SpriteState& state) {
    // Comes first because it wipes all three states as well as the keys, cells and clock. The
    // state passed in must therefore not be one of this sprite's own.
    Reset(1);
    target = state;
    start = state;
    current = state;
}

// The mode constants have a different meaning for angles. From 350 to 10 degrees, TWEEN_LERP gives
// -340 and TWEEN_HOLD gives 360 - 350 + 10 = 20. From 10 to 350, TWEEN_SINE gives -20. The single
// added turn is enough only for angles within 0-360.
int RotationDelta(u16 mode, float* delta, float start, float target) {
    switch (mode) {
        case TWEEN_LERP: *delta = target - start; return 1;
        case TWEEN_HOLD:  // forward: the angle only grows
            *delta = start <= target ? target - start : 360.0f - start + target;
            return 1;
        case TWEEN_SINE:  // backward: the angle only shrinks
            *delta = start >= target ? target - start : -(360.0f - target + start);
            return 1;
        // Other modes leave *delta as it was.
        default: return 0;
    }
}
