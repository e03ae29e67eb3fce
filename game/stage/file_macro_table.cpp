#include "game/stage/file_macro_table.h"

FileMacroTable::FileMacroTable() = default;
FileMacroTable::~FileMacroTable() = default;

int FileMacroTable::Load(const ResourceRef&) { return 0; }
void FileMacroTable::Clear() {}
