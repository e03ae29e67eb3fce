#include "tests/support/script_files.h"

#include "tests/support/script_assembler.h"

namespace testsupport {

bool AddScript(GameFolder& folder, const std::string& name, const std::string& text, std::string* error) {
    std::string message;
    const std::string bytes = AssembleScriptOrEmpty(text, &message);
    if (bytes.empty()) {
        if (error) *error = message;
        return false;
    }
    return folder.AddFile("script/" + name + ".sct", bytes);
}

// A line of text, and the same line again for as long as the player goes on:
// the script never runs off its end.
bool AddIdleStartScript(GameFolder& folder) {
    return AddScript(folder, "start", "text 0 \"idle\"\nlabel again\ntext 0 \"idle\"\nflow 1 u8:1 u8:1 \"again\"\n");
}

}  // namespace testsupport
