// Text commands: the lines of story text with their speaker and voice, the
// player-name dialog, the text colour and the face of the next line. The
// arguments are decoded in text_args.cpp; a record that does not decode is
// passed over.
#include "game/game_system.h"
#include "game/script/text_args.h"

int GameSystem::ExecTextCommand(ScriptCommand command) {
    const u32 here = script.frame.position - 1;
    switch (command.sub) {
        case TEXT:
        case TEXT_VOICE:
        case TEXT_BRACKET:
        case TEXT_BRACKET2:
        case TEXT_DBRACKET:
        case TEXT_DBRACKET2:
        case TEXT_PAREN:
        case TEXT_PAREN2: {
            TextLineCommand line;
            ReadTextLineCommand(command, &line);
            // A game saved while the page waits shows it again when loaded.
            script.frame.resumePosition = here;
            ShowMessage(line.text, line.name, line.voice);
            return 0;
        }
        case NAME_INPUT: {
            NameInputCommand input;
            if (ReadNameInputCommand(command, &input)) RunPlayerNameDialog(input.last);
            return 1;
        }
        case SET_TEXT_COLOR: {
            TextColourCommand colour;
            if (ReadTextColourCommand(command, &colour)) messageText.textColour = colour.Rgb();
            return 1;
        }
        case TEXT_FACE: {
            FaceKeyCommand face;
            if (ReadFaceKeyCommand(command, &face)) SetMessageFaceKey(face.key);
            return 1;
        }
        case FACE_WINDOW_SWITCH: {
            FaceWindowCommand face;
            if (ReadFaceWindowCommand(command, &face)) variables.sys[SYS_FACE_WINDOW] = face.on ? 1 : 0;
            return 0;
        }
        default: return 0;
    }
}
