#include "game/script/script_command.h"

#include <cstring>

namespace {

u16 GetU16(const u8* p) { return static_cast<u16>(p[0] | (p[1] << 8)); }
u32 GetU32(const u8* p) {
    return static_cast<u32>(p[0]) | (static_cast<u32>(p[1]) << 8) | (static_cast<u32>(p[2]) << 16) |
           (static_cast<u32>(p[3]) << 24);
}
float GetFloat(const u8* p) {
    const u32 bits = GetU32(p);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}
void PutU16(u8* p, u16 v) {
    p[0] = static_cast<u8>(v);
    p[1] = static_cast<u8>(v >> 8);
}
void PutU32(u8* p, u32 v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<u8>(v >> (8 * i));
}
void PutFloat(u8* p, float f) {
    u32 bits;
    std::memcpy(&bits, &f, sizeof bits);
    PutU32(p, bits);
}

// A fixed field that may fill all its bytes with no terminator.
void GetName(const u8* field, size_t fieldSize, char* out, size_t outSize) {
    size_t n = 0;
    while (n < fieldSize && n + 1 < outSize && field[n] != 0) ++n;
    std::memcpy(out, field, n);
    std::memset(out + n, 0, outSize - n);
}
void PutName(u8* field, size_t fieldSize, const char* name) {
    std::memset(field, 0, fieldSize);
    size_t n = strnlen(name, fieldSize);
    std::memcpy(field, name, n);
}

constexpr size_t kNameField = 32;

}  // namespace

int WriteScriptFrame(const ScriptFrame& frame, u8* out, size_t size) {
    if (!out || size < kScriptFrameSize) return 0;
    std::memcpy(out, frame.name, kScriptNameSize);
    PutU32(out + 128, frame.position);
    PutU32(out + 132, frame.resumePosition);
    PutU32(out + 136, frame.scriptId);
    return 1;
}

int ReadScriptFrame(const u8* in, size_t size, ScriptFrame* out) {
    if (!in || !out || size < kScriptFrameSize) return 0;
    std::memcpy(out->name, in, kScriptNameSize);
    out->name[kScriptNameSize - 1] = 0;
    out->position = GetU32(in + 128);
    out->resumePosition = GetU32(in + 132);
    out->scriptId = GetU32(in + 136);
    return 1;
}

void DeferredCommand::Reset() {
    std::memset(this, 0, sizeof *this);
    image[0] = '-';
    face[0] = '-';
    scale[0] = scale[1] = scale[2] = 1.0f;
    alpha = 1.0f;
    skippable = 1;
}

int ReadDeferredCommand(const u8* in, size_t size, DeferredCommand* out) {
    if (!in || !out || size < kDeferredCommandSize) return 0;
    out->kind = GetU16(in + 0);
    out->layer = GetU32(in + 2);
    GetName(in + 6, kNameField, out->image, sizeof out->image);
    out->spare = GetU16(in + 38);
    out->positionOn = GetU32(in + 40);
    for (int i = 0; i < 3; ++i) out->position[i] = GetFloat(in + 44 + 4 * i);
    out->rotationOn = GetU32(in + 56);
    for (int i = 0; i < 3; ++i) out->rotation[i] = GetFloat(in + 60 + 4 * i);
    out->scaleOn = GetU32(in + 72);
    for (int i = 0; i < 3; ++i) out->scale[i] = GetFloat(in + 76 + 4 * i);
    out->alphaOn = GetU32(in + 88);
    out->alpha = GetFloat(in + 92);
    out->duration = GetU32(in + 96);
    GetName(in + 100, kNameField, out->face, sizeof out->face);
    out->queue = GetU16(in + 132);
    out->delay = GetU32(in + 134);
    out->skippable = GetU32(in + 138);
    return 1;
}

int WriteDeferredCommand(const DeferredCommand& c, u8* out, size_t size) {
    if (!out || size < kDeferredCommandSize) return 0;
    PutU16(out + 0, c.kind);
    PutU32(out + 2, c.layer);
    PutName(out + 6, kNameField, c.image);
    PutU16(out + 38, c.spare);
    PutU32(out + 40, c.positionOn);
    for (int i = 0; i < 3; ++i) PutFloat(out + 44 + 4 * i, c.position[i]);
    PutU32(out + 56, c.rotationOn);
    for (int i = 0; i < 3; ++i) PutFloat(out + 60 + 4 * i, c.rotation[i]);
    PutU32(out + 72, c.scaleOn);
    for (int i = 0; i < 3; ++i) PutFloat(out + 76 + 4 * i, c.scale[i]);
    PutU32(out + 88, c.alphaOn);
    PutFloat(out + 92, c.alpha);
    PutU32(out + 96, c.duration);
    PutName(out + 100, kNameField, c.face);
    PutU16(out + 132, c.queue);
    PutU32(out + 134, c.delay);
    PutU32(out + 138, c.skippable);
    return 1;
}
