// Picture macros from "_filemacro". Placeholder until file macros are built:
// the table stays empty.
#pragma once
#include "engine/resources/resource_ref.h"
#include "host/sys/types.h"

class FileMacroTable {
public:
    FileMacroTable();
    virtual ~FileMacroTable();
    FileMacroTable(const FileMacroTable&) = delete;
    FileMacroTable& operator=(const FileMacroTable&) = delete;

    int Load(const ResourceRef& ref);
    void Clear();
};
