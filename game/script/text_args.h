// The argument bytes of the text commands, decoded into what each command hands
// on to the message display. Readers look only at the record's own argument
// bytes: a record too short for its fixed fields is refused (0), and so is a
// command the reader is not for. A text runs from its offset to the first zero
// byte or the end of the arguments; its comma-separated fields are read with
// GetToken, so each is cut at ";" or "//" and trimmed.
#pragma once
#include <cstddef>

#include "game/script/script_command.h"
#include "game/text/message_text.h"
#include "host/sys/types.h"

enum ScriptTextCommand : u16 {
    TEXT = 0,
    TEXT_VOICE = 1,
    TEXT_BRACKET = 2,
    TEXT_BRACKET2 = 3,
    TEXT_DBRACKET = 4,
    TEXT_DBRACKET2 = 5,
    TEXT_PAREN = 6,
    TEXT_PAREN2 = 7,
    NAME_INPUT = 20,
    SET_TEXT_COLOR = 40,
    TEXT_FACE = 60,
    FACE_WINDOW_SWITCH = 61,
};

// A shown line is at most 255 bytes, brackets included; speaker and voice
// names at most 63. Longer fields are cut, never inside a two-byte character.
constexpr size_t kShownLineSize = 256;
constexpr size_t kSpeakerNameSize = 64;
constexpr size_t kVoiceNameSize = 64;
// NAME_INPUT asks for player-name slots 0..n; only the one- and two-name
// dialogs exist.
constexpr u8 kNameInputMax = 1;

// TEXT .. TEXT_PAREN2: the line as shown (brackets added) with its name and
// voice, each empty when not given.
struct TextLineCommand {
    char text[kShownLineSize];
    char name[kSpeakerNameSize];
    char voice[kVoiceNameSize];
};
int ReadTextLineCommand(const ScriptCommand& command, TextLineCommand* out);

// NAME_INPUT: also 0 for n above kNameInputMax.
struct NameInputCommand {
    u8 last;  // the last name slot asked for
};
int ReadNameInputCommand(const ScriptCommand& command, NameInputCommand* out);

// SET_TEXT_COLOR.
struct TextColourCommand {
    u8 red, green, blue;
    u32 Rgb() const { return u32(red) << 16 | u32(green) << 8 | blue; }
};
int ReadTextColourCommand(const ScriptCommand& command, TextColourCommand* out);

// TEXT_FACE: also 0 for a key longer than the message text keeps (a cut key
// would name another picture).
struct FaceKeyCommand {
    char key[kFaceKeySize];
};
int ReadFaceKeyCommand(const ScriptCommand& command, FaceKeyCommand* out);

// FACE_WINDOW_SWITCH.
struct FaceWindowCommand {
    u8 on;
};
int ReadFaceWindowCommand(const ScriptCommand& command, FaceWindowCommand* out);
