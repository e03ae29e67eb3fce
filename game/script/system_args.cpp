/*
 * Decodes one variable or system record into a SystemCommand for ExecSystemCommand. The
 * sub-command selects which fields are read; fixed fields come through one shared reader, while
 * texts are fetched by ReadText with a reader of its own. A result reaches the caller only after
 * the final check that no read ran past the arguments.
 */
#include "game/script/system_args.h"

#include <cstring>

#include "game/script/graphics_args.h"
#include "host/sys/byte_codec.h"

namespace {

using host::sys::ByteReader;

constexpr size_t kSeenNameAt = 1;

// The text from `at` to its terminator or the end of the arguments, cut to
// outSize - 1 bytes when `cut`, else false when it would not fit whole.
bool ReadText(const ScriptCommand& command, size_t at, char* out, size_t outSize, bool cut) {
    ByteReader in(command.args, ScriptArgumentSize(command));
    in.Seek(at);
    const size_t left = in.remaining();
    if (!in.ok()) return false;
    // Only the strict mode measures first; with cut set, a long text goes on to be shortened by
    // the copy.
    if (!cut && strnlen(reinterpret_cast<const char*>(command.args + at), left) >= outSize) return false;
    in.Text(out, outSize, left);
    return in.ok();
}

}  // namespace

template <class Io>
void Fields(Io& io, VariableOperation& o) {
    // Read field by field because the record packs them into 3 + 2 * 2 = 7 bytes, with leftIndex
    // at the odd offset 3, where the struct would have padding.
    io.U8(o.op);
    io.U8(o.leftBank);
    io.U8(o.rightBank);
    io.U16(o.leftIndex);
    io.U16(o.rightIndex);
}
HOST_SYS_FIELD_LIST_WALKERS(Fields, VariableOperation);

int ReadSystemCommand(const ScriptCommand& command, SystemCommand* out) {
    if (command.group != SCRIPT_SYSTEM || !out) return 0;
    SystemCommand s;
    std::memset(&s, 0, sizeof s);
    s.sub = command.sub;
    ByteReader in(command.args, ScriptArgumentSize(command));
    switch (command.sub) {
        case SYS_CMD_RESET_VARS:
        case SYS_CMD_SYNC_CLICK:
        case SYS_CMD_SYNC_MOVIE:
        case SYS_CMD_SYNC_MOVIE_NOSKIP: break;
        case SYS_CMD_CALC: Fields(in, s.operation); break;
        case SYS_CMD_IF_CALC:
            // The condition takes bytes 0 to 6 and the operation bytes 7 to 13, so these two calls
            // must keep their order.
            Fields(in, s.condition);
            Fields(in, s.operation);
            break;
        case SYS_CMD_ALL_FLAGS: s.set = in.U8(); break;
        case SYS_CMD_SEEN_FLAG:
            s.set = in.U8();
            if (!in.ok() || !ReadText(command, kSeenNameAt, s.text, sizeof s.text, false)) return 0;
            break;
        case SYS_CMD_SCRIPT_ID:
        case SYS_CMD_RANDOM: s.value = in.U16(); break;
        case SYS_CMD_CAPTION1:
        case SYS_CMD_CAPTION2:
            if (!ReadText(command, 0, s.text, sizeof s.text, true)) return 0;
            break;
        case SYS_CMD_SYNC_TIME:
        case SYS_CMD_SYNC_TIME_NOSKIP:
        case SYS_CMD_SYNC_FRAMES: s.milliseconds = in.U32(); break;
        case SYS_CMD_MINIGAME:
            // Cut to 255 bytes plus terminator, so s.text must hold at least kMiniGameArgumentSize
            // bytes.
            if (!ReadText(command, 0, s.text, kMiniGameArgumentSize, true)) return 0;
            break;
        default:
            // The sound waits, 50 to 53, carry no arguments; the executor derives the buffer from
            // s.sub.
            if (command.sub < SYS_CMD_SYNC_SOUND0 || command.sub > SYS_CMD_SYNC_SOUND3) return 0;
            break;
    }
    if (!in.ok()) return 0;
    *out = s;
    return 1;
}
