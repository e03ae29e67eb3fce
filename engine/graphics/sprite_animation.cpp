// The per-frame step of a sprite: queue, channels and frame cells.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/graphics/sprite.h"
#include "host/sys/sjis.h"

namespace {

// Used to turn the phases, kept in degrees, into the radians that std::sin and std::cos take.
constexpr float kPi = 3.14159265358979f;
// A velocity scroll stops here, well outside the 800-pixel design picture.
constexpr float kScrollMin = -2048.0f;
constexpr float kScrollMax = 2848.0f;

// Member pointers let one loop apply the same rule to current, start, delta and target, with a
// single table row per axis.
struct PositionAxis {
    float SpriteState::*value;
    float SpriteState::*phase;
    u16 SpriteState::*mode;
};
// z has no row, so AnimatePosition leaves both z and posModeZ as they are.
constexpr PositionAxis kPositionAxes[] = {
    {&SpriteState::x, &SpriteState::phaseX, &SpriteState::posModeX},
    {&SpriteState::y, &SpriteState::phaseY, &SpriteState::posModeY},
};

struct Axis {
    float SpriteState::*value;
    u16 SpriteState::*mode;
};
constexpr Axis kRotationAxes[] = {
    {&SpriteState::rotX, &SpriteState::rotModeX},
    {&SpriteState::rotY, &SpriteState::rotModeY},
    {&SpriteState::rotZ, &SpriteState::rotModeZ},
};
constexpr Axis kScaleAxes[] = {
    {&SpriteState::scaleX, &SpriteState::scaleModeX},
    {&SpriteState::scaleY, &SpriteState::scaleModeY},
    {&SpriteState::scaleZ, &SpriteState::scaleModeZ},
};

// The result lies in 0 to 360, and 360 itself stays 360: 725 becomes 5 and -30 becomes 330. The
// negated test also sends NaN to fmod. Infinity turns into NaN there, and NaN fails both loop
// conditions, so the function still returns.
float WrapAngle(float a) {
    // Angles restored from a save can be anything; fold far ones first so the
    // loops below end (fmod is exact, so near angles come out the same).
    if (!(std::fabs(a) < 360.0f * 64.0f)) a = std::fmod(a, 360.0f);
    while (a > 360.0f) a -= 360.0f;
    while (a < 0.0f) a += 360.0f;
    return a;
}

// Takes i64 so that a caller can subtract 1 from the lowest i32 without overflow. An index of -1
// becomes 0 and 25 becomes 19.
i32 ClampCell(i64 cell) {
    if (cell < 0) return 0;
    if (cell >= kSpriteFrameCellCount) return kSpriteFrameCellCount - 1;
    return static_cast<i32>(cell);
}

// Bounded output that never ends in half of a two-byte character.
struct NameBuilder {
    char* out;
    std::size_t size;
    std::size_t len = 0;
    bool full = false;
    void Put(const char* s, std::size_t n) {
        while (n > 0 && !full) {
            std::size_t w = (host::sys::IsSjisLead(static_cast<unsigned char>(*s)) && n >= 2) ? 2 : 1;
            // The >= keeps one byte for the terminator, so a 32-byte buffer takes at most 31 bytes
            // of text. Once a character does not fit, full also blocks later pieces that would, so
            // the name stays a plain prefix.
            if (len + w >= size) {
                full = true;
                return;
            }
            std::memcpy(out + len, s, w);
            len += w;
            s += w;
            n -= w;
        }
    }
    void Finish() { out[len] = '\0'; }
};

bool IsFlag(char c) { return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// On arrival the target is copied, not computed, so rounding in start + t * delta cannot leave the
// value slightly off. Callers take the 1 as the cue to clear the channel's mode.
int LerpFloat(float t, float* value, float start, float delta, float target) {
    if (t >= 1.0f) {
        *value = target;
        return 1;
    }
    *value = start + t * delta;
    return 0;
}

// The cut is the same in both directions: at t = 0.5 a delta of 101 adds 50 and a delta of -101
// subtracts 50. The sum goes through u32 so that an overflow wraps instead of being undefined.
int LerpInt(float t, i32* value, i32 start, i32 delta, i32 target) {
    if (t >= 1.0f) {
        *value = target;
        return 1;
    }
    // 0 <= t < 1 keeps the product inside i32; the step is kept as 16 bits.
    i16 step = static_cast<i16>(static_cast<i32>(static_cast<float>(delta) * t));
    *value = static_cast<i32>(static_cast<u32>(start) + static_cast<u32>(static_cast<i32>(step)));
    return 0;
}

// The conversion is checked and copied into spec before snprintf sees it; the rest of the pattern
// is copied as plain text. "cg%03d" with 7 gives "cg007", and a pattern without a conversion gives
// the same name for every number.
int FormatCellName(char* out, std::size_t outSize, const char* pattern, i32 number) {
    if (!out || outSize == 0) return 0;
    out[0] = '\0';
    if (!pattern) return 0;

    NameBuilder name{out, outSize};
    int conversions = 0;
    const char* p = pattern;
    while (*p) {
        if (*p != '%') {
            // A lead byte that ends the string counts as one byte, otherwise p would step over the
            // terminator.
            std::size_t w = (host::sys::IsSjisLead(static_cast<unsigned char>(*p)) && p[1]) ? 2 : 1;
            name.Put(p, w);
            p += w;
            continue;
        }
        if (p[1] == '%') {
            name.Put("%", 1);
            p += 2;
            continue;
        }
        // One conversion: flags, a width and a precision of at most two digits, and
        // an integer type. Anything else (strings, pointers, %n, '*', sizes) is refused.
        char spec[16];
        std::size_t n = 0;
        spec[n++] = *p++;
        // '0' is taken as a flag, so "%03d" splits into flag 0 and width 3. With these limits spec
        // needs at most 13 bytes including its terminator, and the printed number fits in digits.
        for (int i = 0; i < 5 && IsFlag(*p); i++) spec[n++] = *p++;
        for (int i = 0; i < 2 && IsDigit(*p); i++) spec[n++] = *p++;
        if (*p == '.') {
            spec[n++] = *p++;
            for (int i = 0; i < 2 && IsDigit(*p); i++) spec[n++] = *p++;
        }
        char conv = *p;
        // The zero test comes first because strchr would also match the terminator of its list.
        // The count rises only for a valid type, and a second conversion refuses the whole
        // pattern.
        if (!conv || !std::strchr("diouxX", conv) || ++conversions > 1) {
            // Earlier text may already be in out without a terminator; clearing the first byte
            // discards it.
            out[0] = '\0';
            return 0;
        }
        spec[n++] = conv;
        spec[n] = '\0';
        p++;
        char digits[128];
        int w = (conv == 'd' || conv == 'i')
                    ? std::snprintf(digits, sizeof(digits), spec, number)
                    : std::snprintf(digits, sizeof(digits), spec, static_cast<unsigned>(number));
        if (w < 0) {
            out[0] = '\0';
            return 0;
        }
        name.Put(digits, std::strlen(digits));
    }
    name.Finish();
    return 1;
}

int Sprite::AnimatePosition(float t) {
    int moving = 0;
    for (const PositionAxis& a : kPositionAxes) {
        u16& mode = current.*a.mode;
        float& v = current.*a.value;
        switch (mode) {
            case TWEEN_LERP:
                if (LerpFloat(t, &v, start.*a.value, delta.*a.value, target.*a.value))
                    mode = TWEEN_NONE;
                else
                    moving = 1;
                break;
            // Here the target holds a step per call, not a destination, and t is ignored. With
            // target.x = -4, x goes 100, 96, 92 and so on until a scroll limit stops it, so the
            // speed follows the number of updates.
            case TWEEN_VELOCITY:
                v += target.*a.value;
                if (v <= kScrollMin) {
                    v = kScrollMin;
                    mode = TWEEN_NONE;
                } else if (v >= kScrollMax) {
                    v = kScrollMax;
                    mode = TWEEN_NONE;
                } else {
                    moving = 1;
                }
                break;
            // The value stays put, yet the channel counts as moving until another mode replaces
            // this one.
            case TWEEN_HOLD: moving = 1; break;
            case TWEEN_SINE:
            case TWEEN_COSINE:
                // The delta is the amplitude around the start. With start 100 and delta 50, sine
                // gives 150 at phase 90, while cosine gives 150 at phase 0 and so begins away from
                // the start.
                if (t < 1.0f) {
                    float& phase = current.*a.phase;
                    phase = start.*a.phase + t * delta.*a.phase;
                    float r = phase * kPi / 180.0f;
                    float wave = mode == TWEEN_SINE ? std::sin(r) : std::cos(r);
                    v = start.*a.value + wave * delta.*a.value;
                    moving = 1;
                } else {
                    // The wave ends where it is; the position is not set to the target.
                    current.*a.phase = target.*a.phase;
                    mode = TWEEN_NONE;
                }
                break;
            default: break;
        }
    }
    return moving;
}

int Sprite::AnimateRotation(float t) {
    int moving = 0;
    for (const Axis& a : kRotationAxes) {
        u16& mode = current.*a.mode;
        float& v = current.*a.value;
        switch (mode) {
            case TWEEN_LERP:
            // For rotation, 32 and 48 only choose the direction of the delta (see RotationDelta).
            // A forward turn from 350 with delta 20 reads 365 at t = 0.75 and lands on 10.
            case TWEEN_HOLD:
            case TWEEN_SINE:
                // The delta already runs forward or backward; wrap only at the end, so
                // the angle passes through 360 smoothly.
                if (LerpFloat(t, &v, start.*a.value, delta.*a.value, target.*a.value)) {
                    mode = TWEEN_NONE;
                    v = WrapAngle(v);
                } else {
                    moving = 1;
                }
                break;
            // The target is degrees per call: 350 with a step of 20 becomes 10. Spins have no end
            // of their own and do not set moving, so a sprite that only spins can report 0 from
            // Update while IsStill still says false.
            case TWEEN_SPIN_FORWARD: v = WrapAngle(v + target.*a.value); break;
            case TWEEN_SPIN_BACKWARD: v = WrapAngle(v - target.*a.value); break;
            default: break;
        }
    }
    return moving;
}

int Sprite::AnimateScale(float t) {
    int moving = 0;
    for (const Axis& a : kScaleAxes) {
        u16& mode = current.*a.mode;
        // Any other mode is skipped with value and mode untouched, so a nonzero one keeps IsStill
        // false.
        if (mode != TWEEN_LERP) continue;
        if (LerpFloat(t, &(current.*a.value), start.*a.value, delta.*a.value, target.*a.value))
            mode = TWEEN_NONE;
        else
            moving = 1;
    }
    return moving;
}

int Sprite::AnimateAlpha(float t) {
    float& step = target.alpha;  // pulse modes keep their step here and turn it round
    switch (current.alphaMode) {
        case TWEEN_ALPHA_HOLD: return 1;
        case TWEEN_LERP:
            if (LerpFloat(t, &current.alpha, start.alpha, delta.alpha, target.alpha)) {
                current.alphaMode = TWEEN_NONE;
                return 0;
            }
            return 1;
        // Up, then down. From alpha 0 with step 0.25, four calls reach 1 and turn the step, and
        // four more return to 0. The test is < 0, so the ninth call ends the pulse and gives the
        // step its first sign back.
        case TWEEN_HOLD:
            current.alpha += step;
            if (current.alpha >= 1.0f) {
                current.alpha = 1.0f;
                step = -step;
            }
            if (current.alpha < 0.0f) {
                current.alpha = 0.0f;
                current.alphaMode = TWEEN_NONE;
                step = -step;
                return 0;
            }
            return 1;
        // The mirror image, down and then up, which needs a negative step. From alpha 1 a positive
        // step would pass 1 on the first call and end the pulse at once.
        case TWEEN_SINE:
            current.alpha += step;
            if (current.alpha <= 0.0f) {
                current.alpha = 0.0f;
                step = -step;
            }
            if (current.alpha > 1.0f) {
                current.alpha = 1.0f;
                current.alphaMode = TWEEN_NONE;
                step = -step;
                return 0;
            }
            return 1;
        default: return 0;
    }
}

int Sprite::AnimateRect(float t) {
    int moving = 0;
    // Width and height first: in scroll mode the edges follow them.
    struct Size {
        i32 SpriteState::*value;
        u16 SpriteState::*mode;
        // The position that is moved along with this size in velocity mode.
        float SpriteState::*position;
    };
    static constexpr Size kSizes[] = {
        {&SpriteState::rectWidth, &SpriteState::rectModeWidth, &SpriteState::x},
        {&SpriteState::rectHeight, &SpriteState::rectModeHeight, &SpriteState::y},
    };
    for (const Size& s : kSizes) {
        u16& mode = current.*s.mode;
        if (mode != TWEEN_LERP && mode != TWEEN_VELOCITY) continue;
        int arrived = LerpInt(t, &(current.*s.value), start.*s.value, delta.*s.value, target.*s.value);
        // Update runs AnimatePosition earlier, so this overwrites the position it wrote. x plus
        // width stays at start.x: with start.x = 800 and a width of 200, x is 600, and the picture
        // grows leftwards from a fixed right edge.
        if (mode == TWEEN_VELOCITY) current.*s.position = start.*s.position - static_cast<float>(current.*s.value);
        if (arrived)
            mode = TWEEN_NONE;
        else
            moving = 1;
    }

    struct Edge {
        i32 SpriteState::*value;
        u16 SpriteState::*mode;
        i32 SpriteState::*size;
        u16 SpriteState::*sizeMode;
    };
    static constexpr Edge kEdges[] = {
        {&SpriteState::rectX, &SpriteState::rectModeX, &SpriteState::rectWidth, &SpriteState::rectModeWidth},
        {&SpriteState::rectY, &SpriteState::rectModeY, &SpriteState::rectHeight, &SpriteState::rectModeHeight},
    };
    // Must follow the size loop, since a riding edge reads both the new size and the mode that
    // loop may just have cleared. With start.rectX = 300 and a width of 120, rectX becomes 180.
    for (const Edge& e : kEdges) {
        u16& mode = current.*e.mode;
        if (mode == TWEEN_LERP) {
            if (LerpInt(t, &(current.*e.value), start.*e.value, delta.*e.value, target.*e.value))
                mode = TWEEN_NONE;
            else
                moving = 1;
        } else if (mode == TWEEN_VELOCITY) {
            // The edge rides on the size and ends when the size does.
            current.*e.value = static_cast<i32>(static_cast<u32>(start.*e.value) - static_cast<u32>(current.*e.size));
            mode = current.*e.sizeMode;
        }
    }
    return moving;
}

namespace {

// Times are compared by their difference, so the 49-day wrap of the
// millisecond clock is one more millisecond.
bool Reached(u32 now, u32 time) { return static_cast<i32>(now - time) >= 0; }

}  // namespace

// Order matters: the queue moves on first, because NextKey can change the times and states that t
// and the channels are then computed from.
u32 Sprite::Update(u32 now, int finish) {
    if (Reached(now, endTime) || keysPending) NextKey(1);
    // Finishing drains the queue and makes the span zero, so t is 1 and the timed channels land.
    // Velocity, hold, spin and pulse modes ignore t and just take their usual step.
    if (finish) {
        while (NextKey(1)) {}
        // Consuming several keys at once can leave the last segment's start ahead of
        // now; a finished sprite must not go on reporting movement until then.
        if (!Reached(now, startTime)) startTime = now;
        endTime = startTime;
    }

    // Unsigned differences: a start still ahead of now gives a huge t, i.e. arrived.
    u32 span = endTime - startTime;
    // From 1000 to 1500, a now of 1250 gives 0.5. The zero test avoids a division by zero and
    // treats an empty segment as arrived.
    float t = span == 0 ? 1.0f : static_cast<float>(now - startTime) / static_cast<float>(span);

    // Joined with |= and not ||, so every channel gets its step even when an earlier one is
    // moving.
    int moving = AnimatePosition(t);
    moving |= AnimateRotation(t);
    moving |= AnimateScale(t);
    moving |= AnimateAlpha(t);
    moving |= AnimateRect(t);
    // A segment with no moving channel still reports 1 until its time is up, so a key can serve as
    // a pause.
    u32 result = (moving || !Reached(now, endTime)) ? 1 : 0;

    // True only once now is past nextCellTime, not equal to it. At most one cell is stepped per
    // call.
    if (frameLastNumber > 0 && !Reached(nextCellTime, now)) {
        i32 cell = currentCell + 1;
        if (cell > lastCell) cell = loopStartCell;
        currentCell = ClampCell(cell);
        // Added to the due time, not to now, so late calls do not add up: a cell due at 1000 and
        // stepped at 1030 is followed by one due at 1100 when it lasts 100 ms.
        nextCellTime += cells[currentCell].duration;
        result = 100;
    }
    return result;
}

bool Sprite::IsStill(u32 now, u32* cellStep) const {
    if (keyCount > 0 || keysPending || !Reached(now, endTime)) return false;
    if (frameLastNumber > 0) {
        if (!cellStep) return false;
        // Update steps once the clock has passed the cell's time.
        const u32 due = nextCellTime + 1;
        // The caller must fill *cellStep beforehand, as it is only ever lowered here. It may be
        // lowered even when the mode check below then returns false.
        if (static_cast<i32>(due - *cellStep) < 0) *cellStep = due;
    }
    const SpriteState& c = current;
    for (u16 mode : {c.posModeX, c.posModeY, c.posModeZ, c.rotModeX, c.rotModeY, c.rotModeZ, c.scaleModeX, c.scaleModeY,
                     c.scaleModeZ, c.alphaMode, c.rectModeX, c.rectModeY, c.rectModeWidth, c.rectModeHeight})
        if (mode != TWEEN_NONE) return false;
    return true;
}

int Sprite::SetFrames(const char* pattern, i32 firstNumber, i32 lastNumber, i32 cellCount, i32 loopStart, i32 loopEnd,
                      u32 cellMs) {
    char probe[kFrameCellNameSize];
    // Trying the pattern on a scratch buffer first means a refused one leaves the cells and the
    // loop fields alone.
    if (!FormatCellName(probe, sizeof(probe), pattern, firstNumber)) return 0;
    // The sum is made in i64 so it cannot overflow near the top of i32. Numbers 5 to 9 fill cells
    // 0 to 4; a range of 100 stops after 20, and cells beyond the range keep their old contents.
    for (int i = 0; i < kSpriteFrameCellCount && static_cast<i64>(firstNumber) + i <= lastNumber; i++) {
        FrameCell& cell = cells.Edit(i);
        cell.duration = cellMs;
        std::memset(cell.name, 0, sizeof(cell.name));
        FormatCellName(cell.name, sizeof(cell.name), pattern, firstNumber + i);
    }
    // Also the on switch: a last number of 0 or less leaves the frame animation off.
    frameLastNumber = lastNumber;
    // Script counts are 1-based and unchecked; keep every cell index in the table.
    loopStartCell = ClampCell(static_cast<i64>(loopStart) - 1);
    lastCell = ClampCell(static_cast<i64>(cellCount) - 1);
    loopEndCell = ClampCell(static_cast<i64>(loopEnd) - 1);
    // nextCellTime is left alone here; StartFrames sets the time of the first step.
    currentCell = 0;
    return 1;
}

int Sprite::StartFrames(u32 now) {
    currentCell = 0;
    frameStartTime = now;
    if (frameLastNumber > 0) nextCellTime = cells[0].duration + now;
    return 1;
}

// currentCell is a public field, so it is clamped again on reading.
const char* Sprite::GetCellName() const { return cells[ClampCell(currentCell)].name; }
