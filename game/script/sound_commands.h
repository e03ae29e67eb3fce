// The sub-commands of the script's sound group (SCRIPT_SOUND): the music, the
// voice, and three effect channels (2, 3 and 4) of five forms each, the forms
// of channel 3 and 4 numbered 100 and 200 above those of channel 2.
#pragma once
#include "host/sys/types.h"

enum ScriptSoundCommand : u16 {
    BGM_PLAY = 0,
    BGM_STOP = 1,
    BGM_FADE = 2,
    VOICE_PLAY = 100,
    VOICE_STOP = 101,
    SE1_PLAY = 200,
    SE1_LOOP = 201,
    SE1_STOP = 202,
    SE1_SET = 203,
    SE1_PLAY_OPTIONAL = 204,
    SE2_PLAY = 300,
    SE2_LOOP = 301,
    SE2_STOP = 302,
    SE2_SET = 303,
    SE2_PLAY_OPTIONAL = 304,
    SE3_PLAY = 400,
    SE3_LOOP = 401,
    SE3_STOP = 402,
    SE3_SET = 403,
    SE3_PLAY_OPTIONAL = 404,
};
