// Records a save file holds, read from outside bytes: a call-stack block, a
// deferred command, a script frame, a game range, a sound channel (whole, or
// the part a game save keeps) or the system data's character table, chosen by
// the first byte.
// What was read must write back and read again to the same bytes, since both
// directions walk one field list.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "game/script/script_command.h"
#include "game/script/script_program.h"
#include "game/script/variable_store.h"
#include "game/sound/sound_channel.h"
#include "game/ui/character_table.h"

namespace {

// Reads a record, writes it, reads that output and writes again, trapping if a step after the
// first read fails or the two outputs differ. The entry point below picks the record kind, pads
// the bytes to its fixed size and passes in the matching reader and writer. The input itself is
// not compared with the output, because a reader may correct values it takes in. A refused first
// read simply returns, so the callers' own checks run afterwards in that case too.
template <class Read, class Write>
void RoundTrip(const std::vector<u8>& in, size_t size, Read read, Write write) {
    if (!read(in.data(), size)) return;
    std::vector<u8> first(size), second(size);
    if (!write(first.data(), size)) __builtin_trap();
    if (!read(first.data(), size)) __builtin_trap();
    if (!write(second.data(), size)) __builtin_trap();
    if (first != second) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // Remainder 3 has no case of its own and falls to the default, the game range; a first byte of
    // 10 lands there.
    const int which = data[0] % 7;
    // Short inputs are padded so the fuzzer reaches the fields early on.
    std::vector<u8> bytes(data + 1, data + size);
    switch (which) {
        case 0: {
            // Only short input is resized; bytes beyond the record size stay in the vector but are
            // never passed to the reader.
            if (bytes.size() < kCallStackBytes) bytes.resize(kCallStackBytes, 0);
            auto program = std::make_unique<ScriptProgram>();
            RoundTrip(
                bytes, kCallStackBytes, [&](const u8* p, size_t n) { return program->ReadCallStack(p, n); },
                [&](u8* p, size_t n) { return program->WriteCallStack(p, n); });
            // Finding a zero within the field's size proves that each name can be used as a C
            // string without running out of its array.
            for (int i = 0; i < kCallStackDepth; ++i)
                if (!std::memchr(program->CallStackEntry(i)->name, 0, kScriptNameSize)) __builtin_trap();
            break;
        }
        case 1: {
            if (bytes.size() < kDeferredCommandSize) bytes.resize(kDeferredCommandSize, 0);
            DeferredCommand c;
            // Gives the command a known state first, since the name checks below also run when the
            // read is refused.
            c.Reset();
            RoundTrip(
                bytes, kDeferredCommandSize, [&](const u8* p, size_t n) { return ReadDeferredCommand(p, n, &c); },
                [&](u8* p, size_t n) { return WriteDeferredCommand(c, p, n); });
            if (!std::memchr(c.image, 0, sizeof c.image) || !std::memchr(c.face, 0, sizeof c.face)) __builtin_trap();
            break;
        }
        case 2: {
            if (bytes.size() < kScriptFrameSize) bytes.resize(kScriptFrameSize, 0);
            // Zeroed so that the frame has defined contents before the first read.
            ScriptFrame f = {};
            RoundTrip(
                bytes, kScriptFrameSize, [&](const u8* p, size_t n) { return ReadScriptFrame(p, n, &f); },
                [&](u8* p, size_t n) { return WriteScriptFrame(f, p, n); });
            break;
        }
        case 4:
        case 5: {
            // Both cases share one body: 4 takes the whole channel record, 5 the smaller part kept
            // in a game save, each with its own size and reader and writer pair.
            const bool whole = which == 4;
            const size_t recordSize = whole ? kSoundChannelRecordSize : kSoundChannelSaveSize;
            if (bytes.size() < recordSize) bytes.resize(recordSize, 0);
            SoundChannel c;
            if (whole) {
                RoundTrip(
                    bytes, recordSize, [&](const u8* p, size_t n) { return ReadSoundChannelRecord(p, n, &c); },
                    [&](u8* p, size_t n) { return WriteSoundChannelRecord(c, p, n); });
            } else {
                RoundTrip(
                    bytes, recordSize, [&](const u8* p, size_t n) { return ReadSoundChannelSave(p, n, &c); },
                    [&](u8* p, size_t n) { return WriteSoundChannelSave(c, p, n); });
            }
            // What the game indexes with the record stays inside its tables.
            if (c.queuedCount > kQueuedNameCount || !IsSeCategoryIndex(c.seCategory)) __builtin_trap();
            // The current name and every queued name must be terminated, including queue slots
            // beyond queuedCount.
            if (!std::memchr(c.name, 0, kSoundNameSize)) __builtin_trap();
            for (const char* q : c.queuedNames)
                if (!std::memchr(q, 0, kSoundNameSize)) __builtin_trap();
            break;
        }
        case 6: {
            if (bytes.size() < kCharacterTableSize) bytes.resize(kCharacterTableSize, 0);
            // The table lives on the heap, and both lambdas work on this one object, so the second
            // read overwrites what the first one left.
            auto table = std::make_unique<CharacterTable>();
            RoundTrip(
                bytes, kCharacterTableSize, [&](const u8* p, size_t n) { return table->Read(p, n); },
                [&](u8* p, size_t n) { return table->Write(p, n); });
            // Both counts may equal their limit, since they are counts and not indexes.
            if (table->count > kCharacterNamedMax || table->lookupCount > u32(kCharacterRecordCount)) __builtin_trap();
            for (const CharacterRecord& r : table->records)
                if (!std::memchr(r.name, 0, kCharacterNameSize) ||
                    !std::memchr(r.shortName, 0, kCharacterShortNameSize))
                    __builtin_trap();
            // The lookups stay within the records whatever was read.
            table->Find("a");
            // Whatever index FindOrDefault gives for the name goes straight into the voice lookup,
            // so an index outside the records would show up here.
            table->GetVoiceByIndex(table->FindOrDefault("zz"), nullptr);
            break;
        }
        default: {
            if (bytes.size() < kGameRangeSize) bytes.resize(kGameRangeSize, 0);
            auto store = std::make_unique<VariableStore>();
            RoundTrip(
                bytes, kGameRangeSize, [&](const u8* p, size_t n) { return store->ReadGameRange(p, n); },
                [&](u8* p, size_t n) { return store->WriteGameRange(p, n); });
            // Both captions must hold a terminator within their fixed size, whether or not the
            // range was accepted.
            if (!std::memchr(store->caption1, 0, kCaptionSize) || !std::memchr(store->caption2, 0, kCaptionSize))
                __builtin_trap();
            break;
        }
    }
    return 0;
}
