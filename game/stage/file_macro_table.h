// Picture macros from "_filemacro". Placeholder until file macros are built:
// the table stays empty.
#pragma once
#include "host/sys/types.h"

class FileMacroTable {
public:
    FileMacroTable();
    virtual ~FileMacroTable();
    FileMacroTable(const FileMacroTable&) = delete;
    FileMacroTable& operator=(const FileMacroTable&) = delete;

    int Load(const char* path, u32 offset);
    void Clear();
};
