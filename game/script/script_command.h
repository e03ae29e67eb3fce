// The records a compiled script is made of, as the interpreter sees them: one
// fetched command, a script position, and the picture change that graphics
// command 250 carries (and the deferred queues hold). Frames and deferred
// commands cross the file boundary, so each has a field list (host/sys/byte_codec.h)
// and a byte reader and writer built on it.
#pragma once
#include <cstddef>

#include "host/sys/types.h"

enum ScriptGroup : u16 {
    SCRIPT_TEXT = 0x00,
    SCRIPT_FLOW = 0x10,
    SCRIPT_GRAPHICS = 0x20,
    SCRIPT_SOUND = 0x30,
    SCRIPT_SCREEN = 0x40,
    SCRIPT_SYSTEM = 0x50,
};

// Records the program itself looks at.
constexpr u16 kFlowLabel = 0;        // LABEL: text argument is the label name
constexpr u16 kSystemScriptId = 20;  // SCRIPT_ID: first argument is the script's number
// Text sub-commands up to this one show a line of text.
constexpr u16 kTextLastLineCommand = 7;
// SYNC_TIME and SYNC_TIME_NOSKIP: timed waits.
constexpr u16 kSystemSyncTime = 40;
constexpr u16 kSystemSyncTimeNoSkip = 41;

constexpr size_t kScriptArgsSize = 4096;  // one fetched command's argument buffer
constexpr size_t kScriptRecordHead = 4;   // group and sub-command, counted in the length
constexpr size_t kScriptNameSize = 128;   // 127 bytes and the terminator
constexpr size_t kScriptFrameSize = 140;  // on disk
constexpr size_t kDeferredCommandSize = 142;
constexpr size_t kDeferredNameSize = 33;  // a 32-byte field and a terminator it may lack
constexpr u32 kDeferredLayerCount = 10;   // front layers 0..9

struct ScriptCommand {
    u32 length;  // the record's length field: 4 + argument bytes
    u16 group;
    u16 sub;
    // Decoded arguments; the rest is zero, so a final text is always terminated,
    // even one that fills all kScriptArgsSize argument bytes (hence the extra byte).
    u8 args[kScriptArgsSize + 1];
};

struct ScriptFrame {
    char name[kScriptNameSize];
    u32 position;        // next record to run
    u32 resumePosition;  // where a loaded game starts again
    u32 scriptId;
};
static_assert(sizeof(ScriptFrame) == kScriptFrameSize, "ScriptFrame matches its save record");

// Byte form: name, position, resume position, script id, little-endian. Reading
// terminates the name. 0 when the buffer is too small.
template <class Io>
void Fields(Io& io, ScriptFrame& frame);
int WriteScriptFrame(const ScriptFrame& frame, u8* out, size_t size);
int ReadScriptFrame(const u8* in, size_t size, ScriptFrame* out);

// Deferred queue values of DeferredCommand::queue.
constexpr u16 kDeferredNow = 0;
constexpr u16 kDeferredQueueA = 0x100;
constexpr u16 kDeferredQueueB = 0x200;

struct DeferredCommand {
    u16 kind;                       // not read
    u32 layer;                      // front layer 0..9
    char image[kDeferredNameSize];  // RES_CHR picture; "-" keeps the one shown
    u16 spare;
    u32 positionOn;
    float position[3];
    u32 rotationOn;
    float rotation[3];  // degrees
    u32 scaleOn;
    float scale[3];
    u32 alphaOn;
    float alpha;
    u32 duration;                  // milliseconds; 0 applies at once
    char face[kDeferredNameSize];  // message-window face; "-" keeps it
    u16 queue;
    u32 delay;  // milliseconds after the queue started
    u32 skippable;

    void Reset();
};

// The 142-byte script layout (offsets 0, 2, 6, 38, 40, 44, 56, 60, 72, 76, 88, 92,
// 96, 100, 132, 134, 138). The two names are cut at 32 bytes and terminated.
template <class Io>
void Fields(Io& io, DeferredCommand& command);
int ReadDeferredCommand(const u8* in, size_t size, DeferredCommand* out);
int WriteDeferredCommand(const DeferredCommand& command, u8* out, size_t size);
