#include "game/script/text_args.h"

int ReadTextLineCommand(const ScriptCommand&, TextLineCommand*) { return 0; }
int ReadNameInputCommand(const ScriptCommand&, NameInputCommand*) { return 0; }
int ReadTextColourCommand(const ScriptCommand&, TextColourCommand*) { return 0; }
int ReadFaceKeyCommand(const ScriptCommand&, FaceKeyCommand*) { return 0; }
int ReadFaceWindowCommand(const ScriptCommand&, FaceWindowCommand*) { return 0; }
