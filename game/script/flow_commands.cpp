// Flow commands: labels, jumps and calls within and between scripts, branches
// on variables, choices and the menus scripts build from buttons.
#include <cstring>

#include "engine/platform/text_utils.h"
#include "game/game_system.h"
#include "game/script/flow_commands.h"
#include "game/text/message_window_setup.h"
#include "host/sys/byte_codec.h"

namespace {

enum FlowCommand : u16 {
    FLOW_LABEL = 0,
    FLOW_GOTO = 1,
    FLOW_GOSUB = 2,
    FLOW_GOSUB_RETURN = 3,
    FLOW_IF_GOTO = 4,
    FLOW_IF_RETURN = 5,
    FLOW_CHOICE = 20,
    FLOW_CHOICE_MAP = 22,
    FLOW_MAP_ENABLE_ALL = 40,
    FLOW_MAP_MENU = 41,
    FLOW_MAP_MENU_WIDE = 42,
    FLOW_MAP_BUTTON = 50,
    FLOW_MAP_BUTTON_PARAM = 51,
    FLOW_MAP_MENU_BARE = 91,
    FLOW_RING_SELECT = 92,
};

constexpr u8 kJumpLabel = 1;
constexpr u8 kJumpScript = 2;
constexpr u16 kMaskTransition = 65535;
constexpr int kFallbackTransition = 1;
constexpr size_t kMenuTextOffset = 4;

u8 ArgU8(const ScriptCommand& c, size_t at) { return at < kScriptArgsSize ? c.args[at] : 0; }

// The zero byte behind the arguments gives a value at the last offset its high byte.
u16 ArgU16(const ScriptCommand& c, size_t at) {
    host::sys::ByteReader in(c.args, sizeof c.args);
    in.Seek(at);
    return in.U16();
}

i16 ArgI16(const ScriptCommand& c, size_t at) { return static_cast<i16>(ArgU16(c, at)); }

// The text argument from a byte offset, bounded by the argument buffer: a
// record that fills it has no terminator of its own.
void ArgText(const ScriptCommand& c, size_t at, char* out, size_t outSize) {
    if (at >= kScriptArgsSize) {
        out[0] = '\0';
        return;
    }
    const char* text = reinterpret_cast<const char*>(c.args + at);
    CopyText(out, outSize, text, static_cast<i64>(strnlen(text, kScriptArgsSize - at)));
}

bool ConditionHolds(const VariableStore& variables, const ScriptCommand& c) {
    return variables.Compare(ArgU8(c, 0), ArgU8(c, 1), ArgU16(c, 3), ArgU8(c, 2), ArgU16(c, 5)) == 1;
}

// The prepared transition of a menu command: a rule mask that does not load
// falls back to transition 1.
int MenuTransition(GameSystem& game, const MenuCommand& menu) {
    if (menu.transition != kMaskTransition) return menu.transition;
    return game.LoadTransitionMask(menu.mask) ? menu.transition : kFallbackTransition;
}

}  // namespace

int ReadMenuCommand(const ScriptCommand& command, MenuCommand* out) {
    int prefixField;
    switch (command.sub) {
        case FLOW_MAP_MENU:
        case FLOW_MAP_MENU_BARE: prefixField = 1; break;
        case FLOW_MAP_MENU_WIDE: prefixField = 2; break;
        case FLOW_RING_SELECT: prefixField = 0; break;
        default: return 0;
    }
    if (command.group != SCRIPT_FLOW || !out) return 0;
    out->transition = ArgU16(command, 0);
    out->count = ArgU16(command, 2);
    char text[kScriptArgsSize];
    ArgText(command, kMenuTextOffset, text, sizeof text);
    for (int i = 0; i < 3; ++i) GetToken(text, i, ',', out->fields[i], sizeof out->fields[i]);
    out->mask[0] = '\0';
    SplitHashArgument(out->transition, out->fields[prefixField], sizeof out->fields[prefixField], out->mask,
                      sizeof out->mask);
    // An entry menu without a background of its own leaves the stage as it is.
    out->changesStage = command.sub != FLOW_MAP_MENU_WIDE || std::strcmp(out->fields[0], "-") != 0;
    return 1;
}

int GameSystem::ExecFlowCommand(ScriptCommand command) {
    const u32 here = script.frame.position - 1;
    switch (command.sub) {
        case FLOW_LABEL: return 1;

        case FLOW_GOSUB:
            // At full depth the call still jumps; its return then goes back to
            // the frame pushed before.
            script.PushCall();
            [[fallthrough]];
        case FLOW_GOTO: {
            const u8 fields = ArgU8(command, 0), kind = ArgU8(command, 1);
            char text[kScriptArgsSize], target[kTokenBufferSize], label[kTokenBufferSize];
            ArgText(command, 2, text, sizeof text);
            GetToken(text, 0, ',', target, sizeof target);
            GetToken(text, 1, ',', label, sizeof label);
            if (kind == kJumpLabel) {
                JumpToScriptLabel(target);
            } else if (kind == kJumpScript && LoadScript(target) && fields > 1) {
                // A missing label leaves the new script at its first record.
                JumpToScriptLabel(label);
            }
            return 1;
        }

        case FLOW_GOSUB_RETURN: {
            char name[kScriptNameSize];
            CopyText(name, sizeof name, script.frame.name);
            gallery.ClearReplayScene(name);
            ReturnFromCall();
            return 1;
        }

        case FLOW_IF_GOTO: {
            if (!ConditionHolds(variables, command)) return 1;
            // The whole text is the target: a comma is part of the name.
            char target[kScriptArgsSize];
            ArgText(command, 8, target, sizeof target);
            const u8 kind = ArgU8(command, 7);
            if (kind == kJumpLabel) {
                JumpToScriptLabel(target);
            } else if (kind == kJumpScript) {
                LoadScript(target);
            }
            return 1;
        }

        case FLOW_IF_RETURN:
            if (ConditionHolds(variables, command)) ReturnFromCall();
            return 1;

        case FLOW_CHOICE:
        case FLOW_CHOICE_MAP: {
            if (variables.sys[SYS_SKIP_S_STOP] == 1) {
                messageText.skipMode = 0;
                SetWidgetCheckedByCode(UI_WINDOW_SKIP, 0);
            }
            script.frame.resumePosition = here;
            AutoSave(1);
            char items[kScriptArgsSize];
            ArgText(command, 3, items, sizeof items);
            return BuildChoice(ArgU16(command, 0), ArgU8(command, 2), items, command.sub == FLOW_CHOICE_MAP);
        }

        case FLOW_MAP_ENABLE_ALL: variables.ResetBanks(1); return 1;

        case FLOW_MAP_MENU:
        case FLOW_MAP_MENU_BARE: {
            MenuCommand m;
            ReadMenuCommand(command, &m);
            ShowFrontLayers(0);
            script.frame.resumePosition = here;
            PrepareTransition(MenuTransition(*this, m), 0);
            OpenMapMenu(m.count, m.fields[0], m.fields[0], m.fields[1], m.fields[1], command.sub == FLOW_MAP_MENU);
            AutoSave(1);
            return 1;
        }

        case FLOW_MAP_MENU_WIDE: {
            MenuCommand m;
            ReadMenuCommand(command, &m);
            script.frame.resumePosition = here;
            const int number = MenuTransition(*this, m);
            if (m.changesStage) {
                ShowFrontLayers(0);
                PrepareTransition(number, 0);
            }
            OpenEntryMenu(m.count, m.fields[0], m.fields[1], m.fields[2]);
            AutoSave(1);
            return 1;
        }

        case FLOW_MAP_BUTTON: {
            char name[kScriptArgsSize];
            ArgText(command, 8, name, sizeof name);
            return AddMapButton(ArgI16(command, 0), ArgI16(command, 2), ArgI16(command, 4), ArgI16(command, 6), name);
        }

        case FLOW_MAP_BUTTON_PARAM: return AddEntryRecord(ArgU16(command, 0), command.args + 2);

        case FLOW_RING_SELECT: {
            MenuCommand m;
            ReadMenuCommand(command, &m);
            ShowFrontLayers(0);
            script.frame.resumePosition = here;
            PrepareTransition(MenuTransition(*this, m), 0);
            const int opened = OpenRingSelect(m.fields[0]);
            AutoSave(1);
            return opened ? 0 : 1;
        }

        default: return 1;
    }
}
