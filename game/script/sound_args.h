// The argument bytes of the sound commands, decoded into the channel operation
// each one calls. As for the graphics commands, a reader looks only at the
// record's own argument bytes; a record too short for its fixed fields, or
// whose text does not fit whole, is refused (0), and so is a sub-command the
// group does not have.
#pragma once
#include "engine/platform/text_utils.h"
#include "game/script/script_command.h"
#include "game/script/sound_commands.h"
#include "host/sys/types.h"

enum SoundAction : u8 {
    SOUND_ACTION_PLAY_BGM,  // name, fade-in, volume
    SOUND_ACTION_STOP_BGM,
    SOUND_ACTION_FADE_BGM,    // fade (the fade-out's milliseconds)
    SOUND_ACTION_PLAY_VOICE,  // name
    SOUND_ACTION_STOP_VOICE,
    SOUND_ACTION_PLAY_EFFECT,  // channel, name, fade-in, volume, mode
    SOUND_ACTION_STOP_EFFECT,  // channel
    SOUND_ACTION_SET_RANDOM,   // channel, name: the comma list of three names
};

struct SoundCommand {
    SoundAction action;
    u8 channel;   // 2..4 for the effects, else 0
    u8 mode;      // SoundPlayMode of an effect
    u8 optional;  // plays only while the finishing effects are on
    u16 fadeMs;
    u16 volume;  // percent; 100 and 9999 the channel's own volume
    char name[kTokenBufferSize];
};

int ReadSoundCommand(const ScriptCommand& command, SoundCommand* out);
