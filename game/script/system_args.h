// The argument bytes of the variable and system commands, decoded into what
// each one does. As for the other groups, a reader looks only at the record's
// own argument bytes: a record too short for its fixed fields is refused (0),
// and so is a seen-flag name that does not fit whole (a cut name would be
// another picture's). Captions and the mini-game's argument are cut to fit, as
// their owners cut them anyway.
#pragma once
#include <cstddef>

#include "engine/platform/text_utils.h"
#include "game/script/script_command.h"
#include "host/sys/types.h"

enum ScriptSystemCommand : u16 {
    SYS_CMD_RESET_VARS = 0,
    SYS_CMD_CALC = 1,
    SYS_CMD_IF_CALC = 2,
    SYS_CMD_ALL_FLAGS = 3,
    SYS_CMD_SEEN_FLAG = 4,
    SYS_CMD_SCRIPT_ID = kSystemScriptId,
    SYS_CMD_CAPTION1 = 21,
    SYS_CMD_CAPTION2 = 22,
    SYS_CMD_RANDOM = 30,
    SYS_CMD_SYNC_TIME = kSystemSyncTime,
    SYS_CMD_SYNC_TIME_NOSKIP = kSystemSyncTimeNoSkip,
    SYS_CMD_SYNC_FRAMES = 42,
    SYS_CMD_SYNC_SOUND0 = 50,
    SYS_CMD_SYNC_SOUND3 = 53,
    SYS_CMD_SYNC_CLICK = 55,
    SYS_CMD_SYNC_MOVIE = 60,
    SYS_CMD_SYNC_MOVIE_NOSKIP = 61,
    SYS_CMD_MINIGAME = 100,
};

// The seven-byte operation block of CALC and IF_CALC, also their condition's.
struct VariableOperation {
    u8 op;  // CalcOp, or CompareOp for a condition
    u8 leftBank;
    u8 rightBank;  // 0: rightIndex is the value
    u16 leftIndex;
    u16 rightIndex;
};
constexpr size_t kVariableOperationSize = 7;

template <class Io>
void Fields(Io& io, VariableOperation& operation);

// The mini-game's argument as the game object keeps it, terminator included.
constexpr size_t kMiniGameArgumentSize = 256;

struct SystemCommand {
    u16 sub;
    VariableOperation condition;  // IF_CALC
    VariableOperation operation;  // CALC, IF_CALC
    u8 set;                       // ALL_FLAGS, SEEN_FLAG
    u16 value;                    // SCRIPT_ID's id, RANDOM's n
    u32 milliseconds;             // SYNC_TIME, SYNC_TIME_NOSKIP; SYNC_FRAMES's play time
    // SEEN_FLAG's name, a caption, the mini-game's argument.
    char text[kTokenBufferSize];
};

// 1 with the command read; 0 for another group, a sub-command the group does
// not have, or a record short of its fields.
int ReadSystemCommand(const ScriptCommand& command, SystemCommand* out);
