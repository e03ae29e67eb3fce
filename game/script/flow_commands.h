// What the menu commands of the flow group (map menus 41 and 91, the entry
// menu 42, ring select 92) hand on to their menus, read from their arguments.
#pragma once
#include "engine/platform/text_utils.h"
#include "game/script/script_command.h"
#include "host/sys/types.h"

struct MenuCommand {
    u16 transition;  // the transition prefix's number
    u16 count;       // buttons or entries; ring select's parameter, not used
    // Map menus: background, buttons; entry menu: background, sheet, overlay;
    // ring select: the section. The field the transition prefix applies to has
    // its "#" and mask split off when the transition is the rule-mask one.
    char fields[3][kTokenBufferSize];
    char mask[kTokenBufferSize];
    // The front layers are hidden and the transition prepared.
    int changesStage;
};

// 0, with nothing read, for any other command.
int ReadMenuCommand(const ScriptCommand& command, MenuCommand* out);
