/*
 * Turns sprites and sprite states into fixed-size byte records and back. One Fields list per type
 * names the fields in record order and serves both reading and writing, so the two directions
 * cannot drift apart. A sprite's list runs the state's list for its nested states and its keys.
 * The entry points check pointers and buffer size first, and ReadSpriteRecord also brings indexes
 * back into range before it hands the sprite over.
 */
#include "engine/graphics/sprite_record.h"

#include <initializer_list>

#include "host/sys/byte_codec.h"

template <class Io>
void Fields(Io& io, SpriteState& s) {
    // The order and width of the entries are the saved layout: moving or retyping one shifts the
    // bytes after it, and records already written would be read wrongly.
    for (float* v : {&s.x, &s.y, &s.z, &s.rotX, &s.rotY, &s.rotZ, &s.scaleX, &s.scaleY, &s.scaleZ, &s.alpha})
        io.F32(*v);
    for (float& v : s.factors) io.F32(v);
    for (float* v : {&s.phaseX, &s.phaseY, &s.phaseZ}) io.F32(*v);
    for (i32* v : {&s.rectX, &s.rectY, &s.rectWidth, &s.rectHeight}) io.I32(*v);
    for (u16* v : {&s.posModeX, &s.posModeY, &s.posModeZ, &s.rotModeX, &s.rotModeY, &s.rotModeZ, &s.scaleModeX,
                   &s.scaleModeY, &s.scaleModeZ, &s.alphaMode})
        io.U16(*v);
    for (u16& v : s.reserved) io.U16(v);
    for (u16* v : {&s.rectModeX, &s.rectModeY, &s.rectModeWidth, &s.rectModeHeight}) io.U16(*v);
    io.U32(s.reserved2);
    io.U32(s.duration);
}
HOST_SYS_FIELD_LIST_WALKERS(Fields, SpriteState);

template <class Io>
void Fields(Io& io, Sprite& s) {
    io.Skip(4);  // the type word has no meaning outside the original program
    for (SpriteState* st : {&s.current, &s.start, &s.target, &s.delta}) Fields(io, *st);
    io.F32(s.centreX);
    io.F32(s.centreY);
    io.U32(s.reserved);
    // Through a copy, so a writer leaves a blank table unmade.
    for (int i = 0; i < kSpriteKeyCount; ++i) {
        SpriteState k = s.keys[i];
        Fields(io, k);
        s.keys.Set(i, k);
    }
    io.I32(s.keyCount);
    io.U32(s.keysPending);
    for (int i = 0; i < kSpriteFrameCellCount; ++i) {
        FrameCell c = s.cells[i];
        io.U32(c.duration);
        io.Text(c.name, sizeof c.name);
        s.cells.Set(i, c);
    }
    for (i32* v : {&s.frameLastNumber, &s.loopStartCell, &s.lastCell, &s.loopEndCell, &s.currentCell}) io.I32(*v);
    for (u32* v : {&s.startTime, &s.endTime, &s.frameStartTime, &s.nextCellTime}) io.U32(*v);
}
HOST_SYS_FIELD_LIST_WALKERS(Fields, Sprite);

namespace {

// With a count of 8, -3 becomes 0, 8 becomes 7 and 5 stays. The count must be at least 1, or the
// result would be -1.
i32 ClampIndex(i32 v, i32 count) {
    if (v < 0) return 0;
    if (v >= count) return count - 1;
    return v;
}

}  // namespace

int WriteSpriteState(const SpriteState& state, u8* out, std::size_t size) {
    if (!out || size < kSpriteStateRecordSize) return 0;
    return host::sys::WriteRecord(state, out, kSpriteStateRecordSize) ? 1 : 0;
}

int ReadSpriteState(const u8* in, std::size_t size, SpriteState* out) {
    // A longer buffer is accepted and its tail ignored. The state is decoded straight into *out,
    // without the local copy and clamping of ReadSpriteRecord.
    if (!in || !out || size < kSpriteStateRecordSize) return 0;
    return host::sys::ReadRecord(in, kSpriteStateRecordSize, out) ? 1 : 0;
}

int WriteSpriteRecord(const Sprite& sprite, u8* out, std::size_t size) {
    if (!out || size < kSpriteRecordSize) return 0;
    return host::sys::WriteRecord(sprite, out, kSpriteRecordSize) ? 1 : 0;
}

int ReadSpriteRecord(const u8* in, std::size_t size, Sprite* out) {
    if (!in || !out || size < kSpriteRecordSize) return 0;
    Sprite s;
    if (!host::sys::ReadRecord(in, kSpriteRecordSize, &s)) return 0;
    // Outside input: keep every index inside its table before anything uses it.
    s.keyCount = ClampIndex(s.keyCount, kSpriteMaxCommittedKeys + 1);
    // These are indexes, so they stop one short of the table size. The key count above is a count,
    // and its limit of kSpriteMaxCommittedKeys + 1 lets it equal kSpriteMaxCommittedKeys.
    for (i32* v : {&s.loopStartCell, &s.lastCell, &s.loopEndCell, &s.currentCell})
        *v = ClampIndex(*v, kSpriteFrameCellCount);
    *out = s;
    return 1;
}
