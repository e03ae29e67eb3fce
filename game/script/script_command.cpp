/*
 * Turns script frames and deferred commands into fixed-size byte records and back. Each type has
 * one field list, which serves both directions, so the order of calls in it is the byte layout.
 * The public readers and writers check pointers and size before handing over to the record
 * helpers.
 */
#include "game/script/script_command.h"

#include <cstring>

#include "host/sys/byte_codec.h"

namespace {

// Both names of a deferred command: a field one byte shorter than their buffers.
constexpr size_t kNameField = kDeferredNameSize - 1;

}  // namespace

// The name takes 128 bytes and the three numbers 12, which makes the 140 of kScriptFrameSize.
template <class Io>
void Fields(Io& io, ScriptFrame& frame) {
    io.Text(frame.name, sizeof frame.name);
    io.U32(frame.position);
    io.U32(frame.resumePosition);
    io.U32(frame.scriptId);
}
HOST_SYS_FIELD_LIST_WALKERS(Fields, ScriptFrame);

int WriteScriptFrame(const ScriptFrame& frame, u8* out, size_t size) {
    if (!out || size < kScriptFrameSize) return 0;
    return host::sys::WriteRecord(frame, out, kScriptFrameSize) ? 1 : 0;
}

int ReadScriptFrame(const u8* in, size_t size, ScriptFrame* out) {
    if (!in || !out || size < kScriptFrameSize) return 0;
    return host::sys::ReadRecord(in, kScriptFrameSize, out) ? 1 : 0;
}

void DeferredCommand::Reset() {
    // Clearing through this works only while the struct holds plain data.
    std::memset(this, 0, sizeof *this);
    // The zeros behind the dash terminate it, so both names start as "-", which keeps the current
    // picture and face.
    image[0] = '-';
    face[0] = '-';
    scale[0] = scale[1] = scale[2] = 1.0f;
    alpha = 1.0f;
    skippable = 1;
}

template <class Io>
void Fields(Io& io, DeferredCommand& c) {
    io.U16(c.kind);
    io.U32(c.layer);
    // The record holds 32 bytes and the buffer 33, which leaves room for a terminator; the next
    // field therefore starts at 2 + 4 + 32 = 38.
    io.Text(c.image, sizeof c.image, kNameField);
    io.U16(c.spare);
    io.U32(c.positionOn);
    for (float& v : c.position) io.F32(v);
    io.U32(c.rotationOn);
    for (float& v : c.rotation) io.F32(v);
    io.U32(c.scaleOn);
    for (float& v : c.scale) io.F32(v);
    io.U32(c.alphaOn);
    io.F32(c.alpha);
    io.U32(c.duration);
    io.Text(c.face, sizeof c.face, kNameField);
    io.U16(c.queue);
    io.U32(c.delay);
    io.U32(c.skippable);
}
HOST_SYS_FIELD_LIST_WALKERS(Fields, DeferredCommand);

int ReadDeferredCommand(const u8* in, size_t size, DeferredCommand* out) {
    if (!in || !out || size < kDeferredCommandSize) return 0;
    return host::sys::ReadRecord(in, kDeferredCommandSize, out) ? 1 : 0;
}

int WriteDeferredCommand(const DeferredCommand& command, u8* out, size_t size) {
    if (!out || size < kDeferredCommandSize) return 0;
    return host::sys::WriteRecord(command, out, kDeferredCommandSize) ? 1 : 0;
}
