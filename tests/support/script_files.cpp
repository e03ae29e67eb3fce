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

bool AddIdleStartScript(GameFolder& folder) { return AddScript(folder, "start", "text 0 \"idle\"\n"); }

}  // namespace testsupport
