#include "engine/graphics/sprite_record.h"

#include <cstring>
#include <initializer_list>

namespace {

class Writer {
 public:
  explicit Writer(u8* out) : p_(out) {}
  void U16(u16 v) {
    p_[0] = static_cast<u8>(v);
    p_[1] = static_cast<u8>(v >> 8);
    p_ += 2;
  }
  void U32(u32 v) {
    for (int i = 0; i < 4; i++) p_[i] = static_cast<u8>(v >> (8 * i));
    p_ += 4;
  }
  void I32(i32 v) { U32(static_cast<u32>(v)); }
  void F32(float v) {
    u32 bits;
    std::memcpy(&bits, &v, 4);
    U32(bits);
  }
  void Bytes(const void* src, std::size_t n) {
    std::memcpy(p_, src, n);
    p_ += n;
  }

 private:
  u8* p_;
};

class Reader {
 public:
  explicit Reader(const u8* in) : p_(in) {}
  u16 U16() {
    u16 v = static_cast<u16>(p_[0] | (p_[1] << 8));
    p_ += 2;
    return v;
  }
  u32 U32() {
    u32 v = 0;
    for (int i = 0; i < 4; i++) v |= static_cast<u32>(p_[i]) << (8 * i);
    p_ += 4;
    return v;
  }
  i32 I32() { return static_cast<i32>(U32()); }
  float F32() {
    u32 bits = U32();
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
  }
  void Bytes(void* dst, std::size_t n) {
    std::memcpy(dst, p_, n);
    p_ += n;
  }
  void Skip(std::size_t n) { p_ += n; }

 private:
  const u8* p_;
};

void PutState(Writer* w, const SpriteState& s) {
  for (float v : {s.x, s.y, s.z, s.rotX, s.rotY, s.rotZ, s.scaleX, s.scaleY, s.scaleZ, s.alpha})
    w->F32(v);
  for (float v : s.factors) w->F32(v);
  for (float v : {s.phaseX, s.phaseY, s.phaseZ}) w->F32(v);
  for (i32 v : {s.rectX, s.rectY, s.rectWidth, s.rectHeight}) w->I32(v);
  for (u16 v : {s.posModeX, s.posModeY, s.posModeZ, s.rotModeX, s.rotModeY, s.rotModeZ,
                s.scaleModeX, s.scaleModeY, s.scaleModeZ, s.alphaMode})
    w->U16(v);
  for (u16 v : s.reserved) w->U16(v);
  for (u16 v : {s.rectModeX, s.rectModeY, s.rectModeWidth, s.rectModeHeight}) w->U16(v);
  w->U32(s.reserved2);
  w->U32(s.duration);
}

void GetState(Reader* r, SpriteState* s) {
  for (float* v : {&s->x, &s->y, &s->z, &s->rotX, &s->rotY, &s->rotZ, &s->scaleX, &s->scaleY,
                   &s->scaleZ, &s->alpha})
    *v = r->F32();
  for (float& v : s->factors) v = r->F32();
  for (float* v : {&s->phaseX, &s->phaseY, &s->phaseZ}) *v = r->F32();
  for (i32* v : {&s->rectX, &s->rectY, &s->rectWidth, &s->rectHeight}) *v = r->I32();
  for (u16* v : {&s->posModeX, &s->posModeY, &s->posModeZ, &s->rotModeX, &s->rotModeY,
                 &s->rotModeZ, &s->scaleModeX, &s->scaleModeY, &s->scaleModeZ, &s->alphaMode})
    *v = r->U16();
  for (u16& v : s->reserved) v = r->U16();
  for (u16* v : {&s->rectModeX, &s->rectModeY, &s->rectModeWidth, &s->rectModeHeight})
    *v = r->U16();
  s->reserved2 = r->U32();
  s->duration = r->U32();
}

i32 ClampIndex(i32 v, i32 count) {
  if (v < 0) return 0;
  if (v >= count) return count - 1;
  return v;
}

}  // namespace

int WriteSpriteState(const SpriteState& state, u8* out, std::size_t size) {
  if (!out || size < kSpriteStateRecordSize) return 0;
  Writer w(out);
  PutState(&w, state);
  return 1;
}

int ReadSpriteState(const u8* in, std::size_t size, SpriteState* out) {
  if (!in || !out || size < kSpriteStateRecordSize) return 0;
  Reader r(in);
  GetState(&r, out);
  return 1;
}

int WriteSpriteRecord(const Sprite& sprite, u8* out, std::size_t size) {
  if (!out || size < kSpriteRecordSize) return 0;
  Writer w(out);
  w.U32(0);  // the type word has no meaning outside the original program
  for (const SpriteState* s : {&sprite.current, &sprite.start, &sprite.target, &sprite.delta})
    PutState(&w, *s);
  w.F32(sprite.centreX);
  w.F32(sprite.centreY);
  w.U32(sprite.reserved);
  for (const SpriteState& k : sprite.keys) PutState(&w, k);
  w.I32(sprite.keyCount);
  w.U32(sprite.keysPending);
  for (const FrameCell& c : sprite.cells) {
    w.U32(c.duration);
    w.Bytes(c.name, sizeof(c.name));
  }
  for (i32 v : {sprite.frameLastNumber, sprite.loopStartCell, sprite.lastCell, sprite.loopEndCell,
                sprite.currentCell})
    w.I32(v);
  for (u32 v : {sprite.startTime, sprite.endTime, sprite.frameStartTime, sprite.nextCellTime})
    w.U32(v);
  return 1;
}

int ReadSpriteRecord(const u8* in, std::size_t size, Sprite* out) {
  if (!in || !out || size < kSpriteRecordSize) return 0;
  Reader r(in);
  Sprite s;
  r.Skip(4);
  for (SpriteState* st : {&s.current, &s.start, &s.target, &s.delta}) GetState(&r, st);
  s.centreX = r.F32();
  s.centreY = r.F32();
  s.reserved = r.U32();
  for (SpriteState& k : s.keys) GetState(&r, &k);
  s.keyCount = r.I32();
  s.keysPending = r.U32();
  for (FrameCell& c : s.cells) {
    c.duration = r.U32();
    r.Bytes(c.name, sizeof(c.name));
    c.name[sizeof(c.name) - 1] = '\0';
  }
  for (i32* v : {&s.frameLastNumber, &s.loopStartCell, &s.lastCell, &s.loopEndCell,
                 &s.currentCell})
    *v = r.I32();
  for (u32* v : {&s.startTime, &s.endTime, &s.frameStartTime, &s.nextCellTime}) *v = r.U32();

  // Outside input: keep every index inside its table before anything uses it.
  s.keyCount = ClampIndex(s.keyCount, kSpriteMaxCommittedKeys + 1);
  for (i32* v : {&s.loopStartCell, &s.lastCell, &s.loopEndCell, &s.currentCell})
    *v = ClampIndex(*v, kSpriteFrameCellCount);
  *out = s;
  return 1;
}
