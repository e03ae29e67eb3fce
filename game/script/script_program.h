// The one loaded compiled script: its records, the current position, the call
// stack of the scripts that called it, the deferred picture queues and the small
// tables that script commands fill for later ones.
//
// File: u32 record count, then per record u16 length L (group, sub-command and
// arguments), u16 group, u16 sub-command and L-4 argument bytes whose two 4-bit
// halves are exchanged. A malformed file is refused whole and the old script stays.
#pragma once
#include <cstddef>

#include "engine/resources/resource_ref.h"
#include "game/script/script_command.h"
#include "host/sys/types.h"

constexpr int kCallStackDepth = 20;
constexpr int kCharaPositionCount = 10;
constexpr int kMenuGroupCount = 20;
constexpr int kMenuGroupRows = 10;
constexpr int kMenuGroupPictureSize = 32;
constexpr int kDeferredQueueASize = 20;
constexpr int kDeferredQueueBSize = 10;
// Depth, then every stack entry: the save file's two call-stack blocks.
constexpr size_t kCallStackBytes = 4 + kCallStackDepth * kScriptFrameSize;

// Exchanges the 4-bit halves of each byte; the same call encodes and decodes.
void DecodeScriptBytes(u8* bytes, i32 count);
// Reads a loaded record (u16 length, group, sub-command, then the arguments) and
// copies its L-4 argument bytes into args (kScriptArgsSize bytes). 0 when the
// length is outside 4..4+kScriptArgsSize.
int SplitScriptRecord(const u8* record, u16* group, u16* sub, u8* args);

struct CharaPosition {
    i32 x, y;
};

// One place grid of the script-built entry menu.
struct MenuGroup {
    i16 x, y;
    i16 itemStepX, itemStepY;
    i16 rowStepX, rowStepY;
    i16 rowCount;
    i16 rowItems[kMenuGroupRows];
    i16 placed;
    u32 used;
    char picture[kMenuGroupPictureSize];
};
static_assert(sizeof(MenuGroup) == 72, "MenuGroup is a 72-byte record");

struct DeferredSlot {
    DeferredCommand command;
    u32 pending;
};

class ScriptProgram {
public:
    ScriptProgram();
    virtual ~ScriptProgram();
    ScriptProgram(const ScriptProgram&) = delete;
    ScriptProgram& operator=(const ScriptProgram&) = delete;

    // Drops the records, clears the frame, line-read flag, call stack, menu groups
    // and deferred queues; keeps the run flag, character positions and layer set.
    void Reset();
    // With records loaded: frees them and, when reset is nonzero, Reset().
    // With none it does nothing.
    void Free(int reset);

    // Reads the script from its file or archive entry, never past the entry's end.
    // 0, with the loaded script, frame and call stack untouched, for an empty path,
    // an empty name or one over 127 bytes, a file that does not open, or a malformed
    // script. On success the frame takes the name and position 0, and the script id
    // of the first SCRIPT_ID record (none: the id stays).
    int Load(const ResourceRef& ref, const char* name);
    // The same from bytes in memory.
    int LoadFromMemory(const u8* data, size_t size, const char* name);

    // 0 for an index outside the records; else the whole command, zero-filled.
    int GetCommand(i64 index, ScriptCommand* out) const;
    // GetCommand at the position; with advance the position moves on either way.
    int Fetch(ScriptCommand* out, int advance);
    // Index of the LABEL record named label, searched outward from the position
    // (see the .cpp for which of two equal labels wins), or -1.
    i32 FindLabel(const char* label) const;
    // 1 with the position at the label record; 0 (position kept) when missing.
    int JumpToLabel(const char* label);

    int PushCall();                        // 0 at full depth
    int PeekCall(ScriptFrame* out) const;  // 0 when empty
    int PopCall();                         // restores the caller's frame; 0 when empty
    i32 Depth() const { return depth_; }
    // Entry i of the call stack (0 the oldest); null outside 0..19.
    const ScriptFrame* CallStackEntry(int i) const;

    // The save file's depth and stack blocks. Reading refuses (0, nothing changed)
    // a short buffer or a depth outside 0..20, and terminates every name.
    int WriteCallStack(u8* out, size_t size) const;
    int ReadCallStack(const u8* in, size_t size);

    void ClearDeferredQueues();
    // Copy into the next free slot, pending. A full queue, or a layer outside the
    // front layers, drops the command (0).
    int QueueDeferredA(const DeferredCommand& command);
    int QueueDeferredB(const DeferredCommand& command);

    i32 RecordCount() const { return recordCount_; }
    // The loaded record (u16 length, group, sub-command, decoded arguments, at least
    // one zero byte behind them), or null.
    const u8* Record(i64 index) const;

    ScriptFrame frame;
    u32 runFlag;   // 1 while the interpreter is to step the script
    u32 lineRead;  // the record being stepped had been run before

    // Default position of a picture on front layer i.
    CharaPosition charaPositions[kCharaPositionCount];
    u32 targetLayerSet;

    MenuGroup menuGroups[kMenuGroupCount];
    u32 menuGroupPictures;

    DeferredSlot queueA[kDeferredQueueASize];
    DeferredSlot queueB[kDeferredQueueBSize];
    u32 queueAStarted;
    u32 queueAStartTime;
    u32 queueBStarted;
    u32 queueBStartTime;
    i32 queueACount;
    i32 queueBCount;

private:
    // Takes over freshly read records as the loaded script.
    void Adopt(u8** records, i32 count, int haveId, u32 scriptId, const char* name);
    void ReleaseRecords();

    u8** records_;
    i32 recordCount_;
    ScriptFrame callStack_[kCallStackDepth];
    i32 depth_;
};
