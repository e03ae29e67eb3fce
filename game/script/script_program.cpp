/*
 * Holds one loaded script as an array of heap blocks, one per record, with the current frame, the
 * call stack and two queues of deferred commands. Loading parses and decodes a file or memory
 * buffer completely, and only then replaces the old records. Fetching copies the record at the
 * frame's position into a command and moves the position on; jumps and returns work by changing
 * the frame. The call stack stores frames without records, so a caller's script has to be loaded
 * again before its frame is popped.
 */
#include "game/script/script_program.h"

#include <cstdlib>
#include <cstring>

#include "host/sys/byte_codec.h"
#include "host/sys/file_reader.h"

namespace {

// Length, group and sub-command of a loaded record.
constexpr size_t kLoadedHead = 2 + kScriptRecordHead;

struct RecordHead {
    u16 length, group, sub;
};

// Needs at least 6 readable bytes, which the minimum length in ParseScript guarantees for loaded
// records.
RecordHead HeadOf(const u8* record) {
    host::sys::ByteReader in(record, kLoadedHead);
    RecordHead head;
    head.length = in.U16();
    head.group = in.U16();
    head.sub = in.U16();
    return head;
}

// The save file's call-stack block.
struct CallStackBlock {
    i32 depth = 0;
    ScriptFrame frames[kCallStackDepth] = {};
};

template <class Io>
void Fields(Io& io, CallStackBlock& block) {
    // Every frame is written, used or not, so the block has the same size at any depth.
    io.I32(block.depth);
    for (ScriptFrame& frame : block.frames) Fields(io, frame);
}
// Smallest record in a file: length and an empty command.
constexpr u64 kSmallestRecord = 2 + kScriptRecordHead;

// The script's entry, never past its end.
class EntryReader {
public:
    explicit EntryReader(host::sys::FileReader* f) : f_(f) {}
    bool Read(void* out, size_t n) { return f_->ReadExact(out, n); }
    u64 Remaining() const { return f_->Remaining(); }

private:
    // Borrowed, so it must outlive this reader.
    host::sys::FileReader* f_;
};

// Offers the same Read and Remaining as EntryReader, so ParseScript can take either. A read that
// asks for too much fails without moving.
class MemoryReader {
public:
    MemoryReader(const u8* data, size_t size) : p_(data), remaining_(size) {}
    bool Read(void* out, size_t n) {
        if (n > remaining_) return false;
        if (n) std::memcpy(out, p_, n);
        p_ += n;
        remaining_ -= n;
        return true;
    }
    u64 Remaining() const { return remaining_; }

private:
    const u8* p_;
    u64 remaining_;
};

// Has no destructor: after a successful parse the records belong to whoever passes them to Adopt.
struct ParsedScript {
    u8** records = nullptr;
    i32 count = 0;
    // Tells a script without an id record from one whose id is 0.
    int haveId = 0;
    u32 scriptId = 0;
};

void FreeRecords(u8** records, i32 count) {
    if (!records) return;
    for (i32 i = 0; i < count; ++i) std::free(records[i]);
    std::free(records);
}

// The whole script or nothing: a count the bytes cannot hold, a record length
// under 4 or over the argument buffer, or a short read refuses it.
template <class Reader>
bool ParseScript(Reader* in, ParsedScript* out) {
    u8 head[4];
    if (!in->Read(head, sizeof head)) return false;
    const u32 count = host::sys::ByteReader(head, sizeof head).U32();
    // Checked before the array is allocated, so a damaged count cannot ask for more than the data
    // could fill: 60 remaining bytes allow at most 10 records. The second limit keeps the count
    // positive as an i32.
    if (count > in->Remaining() / kSmallestRecord || count > 0x7FFFFFFFu) return false;
    u8** records = nullptr;
    if (count) {
        records = static_cast<u8**>(std::calloc(count, sizeof(u8*)));
        if (!records) return false;
    }
    i32 done = 0;
    for (; done < static_cast<i32>(count); ++done) {
        u8 lenBytes[2];
        if (!in->Read(lenBytes, 2)) break;
        const u16 length = host::sys::ByteReader(lenBytes, sizeof lenBytes).U16();
        // The length covers group, sub-command and arguments but not its own two bytes, so 4 to
        // 4100 is accepted.
        if (length < kScriptRecordHead || length - kScriptRecordHead > kScriptArgsSize) break;
        // Rounded down to even plus 4 always leaves a zero byte behind the arguments.
        u8* block = static_cast<u8*>(std::calloc((length & ~1u) + 4u, 1));
        // A length of 7 gives a block of 10 bytes with 9 used; a length of 8 gives 12 with 10
        // used. IsLabelRecord needs the spare zero to end its string comparison.
        if (!block) break;
        block[0] = lenBytes[0];
        block[1] = lenBytes[1];
        // The block is not in the array yet, so FreeRecords would miss it if the read fails.
        if (!in->Read(block + 2, length)) {
            std::free(block);
            break;
        }
        records[done] = block;
        const i32 argBytes = static_cast<i32>(length - kScriptRecordHead);
        // Only the arguments are encoded; group and sub-command are read as they stand.
        DecodeScriptBytes(block + kLoadedHead, argBytes);
        const RecordHead h = HeadOf(block);
        // The first id record wins and later ones are ignored.
        if (!out->haveId && h.group == SCRIPT_SYSTEM && h.sub == kSystemScriptId) {
            // Arguments shorter than four bytes are filled up with zeros: 2C 01 gives 300.
            u8 id[4] = {};
            std::memcpy(id, block + kLoadedHead, argBytes < 4 ? argBytes : 4);
            out->scriptId = host::sys::ByteReader(id, sizeof id).U32();
            out->haveId = 1;
        }
    }
    // Only the first done entries are filled, and those are what is freed.
    if (done != static_cast<i32>(count)) {
        FreeRecords(records, done);
        return false;
    }
    out->records = records;
    out->count = done;
    return true;
}

// Accepts 1 to 127 bytes, which leaves room for the terminator; Adopt relies on this for its copy.
bool NameFits(const char* name) { return name && name[0] && strnlen(name, kScriptNameSize) < kScriptNameSize; }

bool IsLabelRecord(const u8* record, const char* label) {
    const RecordHead h = HeadOf(record);
    return h.group == SCRIPT_FLOW && h.sub == kFlowLabel &&
           std::strcmp(reinterpret_cast<const char*>(record + kLoadedHead), label) == 0;
}

}  // namespace

// Swaps the two halves of each byte, so 0x4A becomes 0xA4. A second call restores the input, so a
// record must be decoded exactly once.
void DecodeScriptBytes(u8* bytes, i32 count) {
    if (!bytes) return;
    for (i32 i = 0; i < count; ++i) bytes[i] = static_cast<u8>((bytes[i] << 4) | (bytes[i] >> 4));
}

// Each output may be null. args must have room for kScriptArgsSize bytes; nothing is written
// behind the copied arguments, so a caller that wants them terminated clears the buffer first.
int SplitScriptRecord(const u8* record, u16* group, u16* sub, u8* args) {
    if (!record) return 0;
    const RecordHead h = HeadOf(record);
    if (h.length < kScriptRecordHead || h.length - kScriptRecordHead > kScriptArgsSize) return 0;
    if (group) *group = h.group;
    if (sub) *sub = h.sub;
    if (args) std::memcpy(args, record + kLoadedHead, h.length - kScriptRecordHead);
    return 1;
}

ScriptProgram::ScriptProgram() : records_(nullptr), recordCount_(0), depth_(0) {
    // Reset frees the records, so the pointer and count must already be set here.
    Reset();
    // Reset does not touch this flag, the character positions or the target layer set, so they
    // outlast a restart of the script.
    runFlag = 1;
    std::memset(charaPositions, 0, sizeof charaPositions);
    charaPositions[1].x = -200;
    charaPositions[2].x = 200;
    targetLayerSet = 0;
}

ScriptProgram::~ScriptProgram() {
    Free(1);
    ReleaseRecords();
}

void ScriptProgram::ReleaseRecords() {
    FreeRecords(records_, recordCount_);
    records_ = nullptr;
    recordCount_ = 0;
}

void ScriptProgram::Reset() {
    // The records cannot be reached once the array is cleared, so they go too.
    ReleaseRecords();
    std::memset(&frame, 0, sizeof frame);
    lineRead = 0;
    std::memset(callStack_, 0, sizeof callStack_);
    depth_ = 0;
    std::memset(menuGroups, 0, sizeof menuGroups);
    menuGroupPictures = 0;
    ClearDeferredQueues();
}

// With no records loaded this does nothing, even when reset is asked for; call Reset directly to
// clear the state in that case.
void ScriptProgram::Free(int reset) {
    if (recordCount_ <= 0) return;
    ReleaseRecords();
    if (reset) Reset();
}

// Takes ownership of the records. The call stack, resume position and deferred queues stay as they
// are, so a script can load another in the middle of a call or batch.
void ScriptProgram::Adopt(u8** records, i32 count, int haveId, u32 scriptId, const char* name) {
    // The name may be the frame's own.
    char copy[kScriptNameSize] = {};
    std::memcpy(copy, name, std::strlen(name));
    ReleaseRecords();
    records_ = records;
    recordCount_ = count;
    std::memcpy(frame.name, copy, sizeof frame.name);
    frame.position = 0;
    // Without an id record the frame keeps the id it had.
    if (haveId) frame.scriptId = scriptId;
}

int ScriptProgram::Load(const ResourceRef& ref, const char* name) {
    if (!ref.path[0] || !NameFits(name)) return 0;
    host::sys::FileReader f;
    if (!OpenResource(ref, &f)) return 0;
    ParsedScript parsed;
    EntryReader reader(&f);
    // Parsing ends before Adopt touches anything, so a refused script leaves the current one
    // loaded and running.
    if (!ParseScript(&reader, &parsed)) return 0;
    Adopt(parsed.records, parsed.count, parsed.haveId, parsed.scriptId, name);
    return 1;
}

int ScriptProgram::LoadFromMemory(const u8* data, size_t size, const char* name) {
    if (!data || !NameFits(name)) return 0;
    MemoryReader reader(data, size);
    ParsedScript parsed;
    if (!ParseScript(&reader, &parsed)) return 0;
    Adopt(parsed.records, parsed.count, parsed.haveId, parsed.scriptId, name);
    return 1;
}

// The signed 64-bit index lets FindLabel step to -1 or past the end and get null instead of
// wrapping round.
const u8* ScriptProgram::Record(i64 index) const {
    if (!records_ || index < 0 || index >= recordCount_) return nullptr;
    return records_[index];
}

int ScriptProgram::GetCommand(i64 index, ScriptCommand* out) const {
    const u8* record = Record(index);
    if (!record || !out) return 0;
    // Zeroes the extra byte behind the arguments too, which terminates a final text of full
    // length.
    std::memset(out, 0, sizeof *out);
    out->length = HeadOf(record).length;
    SplitScriptRecord(record, &out->group, &out->sub, out->args);
    return 1;
}

int ScriptProgram::Fetch(ScriptCommand* out, int advance) {
    const int ok = GetCommand(frame.position, out);
    // The position moves before the command runs, so a jump can overwrite it and PushCall saves
    // the record after the call. It also moves when the fetch fails; StepScript then sets it back
    // to 0.
    if (advance) ++frame.position;
    return ok;
}

// Four cursors at once: forward from the start, backward and forward from the
// position, backward from the end. A label near the position is found in a few
// passes; of two equal labels the one reached in the earlier pass wins, in an
// equal pass the lower-numbered cursor's.
i32 ScriptProgram::FindLabel(const char* label) const {
    if (!label || recordCount_ <= 0) return -1;
    const i64 position = frame.position;
    // With 10 records and position 5 the first pass looks at 0, 4, 6 and 9. Record 5 itself has no
    // cursor beside it and is reached from the end in the fifth pass.
    i64 at[4] = {0, position - 1, position + 1, recordCount_ - 1};
    const i64 step[4] = {1, -1, 1, -1};
    bool active[4] = {true, true, true, true};
    // The first cursor alone covers the whole script in this many passes, so no label is missed
    // when the others drop out.
    for (i32 pass = 0; pass < recordCount_; ++pass) {
        for (int c = 0; c < 4; ++c) {
            if (!active[c]) continue;
            const u8* record = Record(at[c]);
            if (!record) {
                active[c] = false;
                continue;
            }
            if (IsLabelRecord(record, label)) return static_cast<i32>(at[c]);
            at[c] += step[c];
        }
    }
    return -1;
}

int ScriptProgram::JumpToLabel(const char* label) {
    if (!label || !label[0]) return 0;
    const i32 index = FindLabel(label);
    if (index < 0) return 0;
    // The label record itself is fetched next. A label that is not found leaves the position
    // alone.
    frame.position = static_cast<u32>(index);
    return 1;
}

int ScriptProgram::PushCall() {
    if (depth_ < 0 || depth_ >= kCallStackDepth) return 0;
    callStack_[depth_++] = frame;
    return 1;
}

// Lets ReturnFromCall load the caller's script while the entry is still on the stack.
int ScriptProgram::PeekCall(ScriptFrame* out) const {
    if (depth_ <= 0 || depth_ > kCallStackDepth || !out) return 0;
    *out = callStack_[depth_ - 1];
    return 1;
}

int ScriptProgram::PopCall() {
    if (depth_ <= 0 || depth_ > kCallStackDepth) return 0;
    // Restores the frame but not the records. It has to follow the load, which sets the position
    // to 0.
    frame = callStack_[--depth_];
    return 1;
}

// Checks against the capacity, not the depth, so entries above the current depth can be read too.
const ScriptFrame* ScriptProgram::CallStackEntry(int i) const {
    if (i < 0 || i >= kCallStackDepth) return nullptr;
    return &callStack_[i];
}

int ScriptProgram::WriteCallStack(u8* out, size_t size) const {
    if (!out || size < kCallStackBytes) return 0;
    CallStackBlock block;
    block.depth = depth_;
    std::memcpy(block.frames, callStack_, sizeof block.frames);
    return host::sys::WriteRecord(block, out, kCallStackBytes) ? 1 : 0;
}

int ScriptProgram::ReadCallStack(const u8* in, size_t size) {
    if (!in || size < kCallStackBytes) return 0;
    CallStackBlock block;
    if (!host::sys::ReadRecord(in, kCallStackBytes, &block)) return 0;
    // A depth equal to the capacity is a full stack and valid. Until this check passes the block
    // stays in a local, so a refused one leaves the stack unchanged.
    if (block.depth < 0 || block.depth > kCallStackDepth) return 0;
    std::memcpy(callStack_, block.frames, sizeof callStack_);
    depth_ = block.depth;
    return 1;
}

// RunScript calls this when a new batch begins, but not when a cut one goes on.
void ScriptProgram::ClearDeferredQueues() {
    for (auto& slot : queueA) {
        slot.command.Reset();
        slot.pending = 0;
    }
    for (auto& slot : queueB) {
        slot.command.Reset();
        slot.pending = 0;
    }
    queueAStarted = queueAStartTime = 0;
    queueBStarted = queueBStartTime = 0;
    queueACount = queueBCount = 0;
}

namespace {

int QueueInto(DeferredSlot* slots, int capacity, i32* count, const DeferredCommand& command) {
    // Running a command clears its pending mark but not the count, so slots become free again only
    // through ClearDeferredQueues.
    if (*count < 0 || *count >= capacity || command.layer >= kDeferredLayerCount) return 0;
    DeferredSlot& slot = slots[*count];
    slot.command = command;
    // The copied command may carry a name that fills its whole buffer, so the last byte is forced
    // to zero.
    slot.command.image[kDeferredNameSize - 1] = 0;
    slot.command.face[kDeferredNameSize - 1] = 0;
    slot.pending = 1;
    ++*count;
    return 1;
}

}  // namespace

int ScriptProgram::QueueDeferredA(const DeferredCommand& command) {
    return QueueInto(queueA, kDeferredQueueASize, &queueACount, command);
}

int ScriptProgram::QueueDeferredB(const DeferredCommand& command) {
    return QueueInto(queueB, kDeferredQueueBSize, &queueBCount, command);
}
