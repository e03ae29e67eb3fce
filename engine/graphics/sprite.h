// Sprites: the engine's one animated display object. A sprite holds no texture;
// whoever draws it pairs it with a numbered image, text, movie or target slot.
#pragma once
#include <cstddef>

#include "engine/graphics/lazy_table.h"
#include "host/sys/types.h"

// Per-channel animation code; what each value does depends on the channel.
enum TweenMode : u16 {
    TWEEN_NONE = 0,
    TWEEN_ALPHA_HOLD = 1,
    TWEEN_LERP = 16,
    TWEEN_VELOCITY = 17,
    TWEEN_HOLD = 32,
    TWEEN_SPIN_FORWARD = 33,
    TWEEN_SINE = 48,
    TWEEN_SPIN_BACKWARD = 49,
    TWEEN_COSINE = 64,
};

// The animated properties of a sprite. Saves and backlog entries keep this record
// byte for byte, so the field order and widths are fixed.
struct SpriteState {
    float x, y, z;
    float rotX, rotY, rotZ;  // degrees
    float scaleX, scaleY, scaleZ;
    // Also the per-frame step of the alpha pulse modes.
    float alpha;
    // Carried through keyframes and deltas; nothing draws with them.
    float factors[4];
    // Degrees; the argument the sine and cosine modes reach at the segment's end.
    float phaseX, phaseY, phaseZ;
    i32 rectX, rectY, rectWidth, rectHeight;  // source rectangle in the texture
    u16 posModeX, posModeY, posModeZ;
    u16 rotModeX, rotModeY, rotModeZ;
    u16 scaleModeX, scaleModeY, scaleModeZ;
    u16 alphaMode;
    u16 reserved[4];
    u16 rectModeX, rectModeY, rectModeWidth, rectModeHeight;
    u32 reserved2;
    // Milliseconds of the segment that ends in this state.
    u32 duration;

    // Back to the defaults; the source rectangle is cleared only when asked.
    void Reset(int resetRect);
};
static_assert(sizeof(SpriteState) == 128, "SpriteState is a fixed 128-byte record");

constexpr int kSpriteKeyCount = 20;          // keyframe table
constexpr int kSpriteMaxCommittedKeys = 19;  // the last entry is only ever edited
constexpr int kSpriteFrameCellCount = 20;
constexpr int kFrameCellNameSize = 32;
constexpr float kSpriteCentreMiddle = 9990.0f;  // centre at the middle of the picture

struct FrameCell {
    u32 duration;  // milliseconds
    char name[kFrameCellNameSize];
};

struct BlankSpriteKey {
    static SpriteState Make() {
        SpriteState s;
        s.Reset(1);
        return s;
    }
};
struct BlankFrameCell {
    static FrameCell Make() { return FrameCell{}; }
};
using SpriteKeyTable = LazyTable<SpriteState, kSpriteKeyCount, BlankSpriteKey>;
using FrameCellTable = LazyTable<FrameCell, kSpriteFrameCellCount, BlankFrameCell>;

class Sprite {
public:
    Sprite();
    virtual ~Sprite();

    void Reset(int resetRects);
    void ClearKeys();

    // Immediate setters: current, start and target states alike. Each returns 1.
    int SetPosition(float x, float y, float z);
    int SetPositionModes(u16 x, u16 y, u16 z);
    int SetRotation(float x, float y, float z);
    int SetRotationModes(u16 x, u16 y, u16 z);
    int SetScale(float x, float y, float z);
    int SetScaleModes(u16 x, u16 y, u16 z);
    int SetAlpha(float alpha);
    int SetAlphaMode(u16 mode);
    int SetAlphaAndMode(float alpha, u16 mode);
    int SetRect(i32 x, i32 y, i32 width, i32 height);
    int SetDuration(u32 ms);

    // Keyframe editing: all write the keyframe being edited (entry key count).
    int BeginKey();
    int KeyPosition(u16 modeX, float x, u16 modeY, float y, u16 modeZ, float z);
    int KeyPositionPhase(u16 modeX, float x, float phaseX, u16 modeY, float y, float phaseY, u16 modeZ, float z,
                         float phaseZ);
    int KeyRotation(u16 modeX, float x, u16 modeY, float y, u16 modeZ, float z);
    int KeyScale(u16 modeX, float x, u16 modeY, float y, u16 modeZ, float z);
    int KeyAlpha(u16 mode, float alpha);
    int KeyRect(u16 mode, i16 x, i16 y, i16 width, i16 height);
    int KeyRectModes(u16 modeX, i16 x, u16 modeY, i16 y, u16 modeWidth, i16 width, u16 modeHeight, i16 height);
    int KeyDuration(u32 ms);
    // 0 when the queue is full.
    int CommitKey();

    int StoreKey(int key, int clearModes);
    int CopyKey(int dest, int source, int clearModes);
    void SnapToTarget(int keepModes);

    void StartAt(u32 time);
    // Moves the queue on by one keyframe; 0 when nothing is queued.
    int NextKey(int snap);
    void GetFinalState(SpriteState* out) const;
    void SetAllStates(const SpriteState& state);

    // Per-frame step: 0 still, 1 moving, 100 when the frame animation changed cell.
    u32 Update(u32 now, int finish);
    // Update would change nothing from now on: no key queued or running, every
    // mode settled and no frame animation. With cellStep a frame animation is
    // allowed: the time its next cell is due is written there when it comes
    // before the one already there.
    bool IsStill(u32 now, u32* cellStep = nullptr) const;
    int AnimatePosition(float t);
    int AnimateRotation(float t);
    int AnimateScale(float t);
    int AnimateAlpha(float t);
    int AnimateRect(float t);

    // Cell names come from a script pattern with one integer conversion; a pattern
    // with anything else is refused (0) and changes nothing.
    int SetFrames(const char* pattern, i32 firstNumber, i32 lastNumber, i32 cellCount, i32 loopStart, i32 loopEnd,
                  u32 cellMs);
    int StartFrames(u32 now);
    // Name of the cell shown now.
    const char* GetCellName() const;

    SpriteState current;  // what is drawn
    SpriteState start;    // where the running segment began
    SpriteState target;   // where it ends
    SpriteState delta;    // target - start of the running segment
    float centreX, centreY;
    u32 reserved;
    SpriteKeyTable keys;
    i32 keyCount;
    u32 keysPending;
    FrameCellTable cells;
    i32 frameLastNumber;  // frame animation runs while above 0
    i32 loopStartCell;
    i32 lastCell;
    i32 loopEndCell;  // kept for the record; nothing reads it
    i32 currentCell;
    u32 startTime;
    u32 endTime;
    u32 frameStartTime;
    u32 nextCellTime;
};

// 1 when arrived (t >= 1, value = target), else value = start + t * delta.
int LerpFloat(float t, float* value, float start, float delta, float target);
// As LerpFloat; the step delta * t is cut toward zero and held in 16 bits.
int LerpInt(float t, i32* value, i32 start, i32 delta, i32 target);
// Angle difference for a rotation mode: 16 plain, 32 forward, 48 backward.
// Other modes leave the delta untouched and return 0.
int RotationDelta(u16 mode, float* delta, float start, float target);
// Builds one cell name from a pattern holding at most one integer conversion
// (flags, width and precision allowed; "%%" is a plain percent sign). The result is
// cut to fit out, never inside a two-byte character. 0, with out empty, on refusal.
int FormatCellName(char* out, std::size_t outSize, const char* pattern, i32 number);
