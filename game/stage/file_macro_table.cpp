#include "game/stage/file_macro_table.h"

FileMacroTable::FileMacroTable() = default;
FileMacroTable::~FileMacroTable() = default;

int FileMacroTable::Load(const char*, u32) { return 0; }
void FileMacroTable::Clear() {}
