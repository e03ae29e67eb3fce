// Variable and system commands: arithmetic on the script's variables, the seen
// flags, the script id and the save captions, random numbers, the waits, and
// the start of the mini-game.
#include <cstring>

#include "engine/platform/random.h"
#include "engine/platform/text_utils.h"
#include "game/game_system.h"
#include "game/script/system_args.h"

namespace {

int Calc(VariableStore& variables, const VariableOperation& o) {
    return variables.Calc(o.op, o.leftBank, o.leftIndex, o.rightBank, o.rightIndex);
}

}  // namespace

int GameSystem::ExecSystemCommand(ScriptCommand command) {
    SystemCommand s;
    if (!ReadSystemCommand(command, &s)) return 1;
    switch (s.sub) {
        case SYS_CMD_RESET_VARS: variables.ResetBanks(2); return 1;
        case SYS_CMD_CALC: Calc(variables, s.operation); return 1;
        case SYS_CMD_IF_CALC: {
            const VariableOperation& c = s.condition;
            if (variables.Compare(c.op, c.leftBank, c.leftIndex, c.rightBank, c.rightIndex) == 1)
                Calc(variables, s.operation);
            return 1;
        }
        case SYS_CMD_ALL_FLAGS:
            if (s.set)
                variables.SetAllSeen();
            else
                variables.ClearAllSeen();
            return 1;
        case SYS_CMD_SEEN_FLAG: {
            // A picture of the CG list is only a picture; any other name is a scene.
            const bool cg = variables.hcgList.Find(s.text) >= 0;
            if (s.set) {
                variables.SetCgSeen(s.text);
                if (!cg) variables.SetSceneSeen(s.text);
            } else {
                variables.ClearCgSeen(s.text);
                if (!cg) variables.ClearSceneSeen(s.text);
            }
            return 1;
        }
        case SYS_CMD_SCRIPT_ID:
            // The read-text bits exist for ids below kReadTextScripts only.
            if (s.value < kReadTextScripts) script.frame.scriptId = s.value;
            return 1;
        case SYS_CMD_CAPTION1: variables.SetCaption(0, s.text); return 1;
        case SYS_CMD_CAPTION2: variables.SetCaption(1, s.text); return 1;
        case SYS_CMD_RANDOM:
            variables.glo[0] = 0;
            // The low 8 bits of the remainder, as the byte bank keeps it.
            if (s.value) variables.glo[0] = static_cast<u8>(Random() % s.value);
            return 1;
        case SYS_CMD_SYNC_TIME: StartWait(WAIT_TIME, s.milliseconds); return 0;
        case SYS_CMD_SYNC_TIME_NOSKIP: StartWait(WAIT_TIME_NOSKIP, s.milliseconds); return 0;
        case SYS_CMD_SYNC_FRAMES: StartWait(WAIT_MUSIC_TIME, s.milliseconds); return 0;
        case SYS_CMD_SYNC_CLICK: StartWait(WAIT_CLICK, 0); return 0;
        case SYS_CMD_SYNC_MOVIE: StartWait(WAIT_MOVIE, 0); return 0;
        case SYS_CMD_SYNC_MOVIE_NOSKIP: StartWait(WAIT_MOVIE_NOSKIP, 0); return 0;
        case SYS_CMD_MINIGAME:
            std::memset(miniGameArgument, 0, sizeof miniGameArgument);
            CopyText(miniGameArgument, sizeof miniGameArgument, s.text);
            // A mini-game that does not start would leave nothing to resume the story.
            return StartMiniGame() ? 0 : 1;
        default:
            // The four sound waits.
            StartWait(WAIT_BUFFER0 + (s.sub - SYS_CMD_SYNC_SOUND0), 0);
            return 0;
    }
}
