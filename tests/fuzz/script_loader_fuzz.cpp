// Feeds arbitrary bytes to the compiled-script loader, then walks what it kept:
// every record, label searches from several positions, the call stack and the
// deferred-command reader on the same bytes.
#include "game/script/script_program.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ScriptProgram* program = new ScriptProgram();
    static ScriptCommand* cmd = new ScriptCommand();

    // The stack block and a deferred command, read from the start of the input.
    if (program->ReadCallStack(data, size)) {
        if (program->Depth() < 0 || program->Depth() > kCallStackDepth) __builtin_trap();
        ScriptFrame top;
        if (program->PeekCall(&top) && std::strlen(top.name) >= kScriptNameSize) __builtin_trap();
    }
    DeferredCommand deferred;
    if (ReadDeferredCommand(data, size, &deferred) &&
        (std::strlen(deferred.image) >= kDeferredNameSize || std::strlen(deferred.face) >= kDeferredNameSize))
        __builtin_trap();
    program->QueueDeferredA(deferred);

    if (!program->LoadFromMemory(data, size, "fuzz")) return 0;
    const i32 count = program->RecordCount();
    for (i32 i = 0; i < count; ++i) {
        if (!program->GetCommand(i, cmd)) __builtin_trap();
        if (cmd->length < kScriptRecordHead || cmd->length - kScriptRecordHead > kScriptArgsSize) __builtin_trap();
        if (cmd->group == SCRIPT_FLOW && cmd->sub == kFlowLabel) {
            // Whatever label text the record holds is found (possibly at an equal label).
            program->frame.position = static_cast<u32>(i);
            const i32 found = program->FindLabel(reinterpret_cast<const char*>(cmd->args));
            if (found < 0 || found >= count) __builtin_trap();
        }
    }
    const u32 positions[] = {0, static_cast<u32>(count / 2), static_cast<u32>(count), 0xFFFFFFFFu};
    for (u32 p : positions) {
        program->frame.position = p;
        program->JumpToLabel("_start");
        program->Fetch(cmd, 1);
    }
    if (program->GetCommand(count, cmd)) __builtin_trap();
    return 0;
}
