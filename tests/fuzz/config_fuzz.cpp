// Feeds arbitrary bytes as a configuration text: loose, and as an archive entry
// followed by another, through the key reader and the section lists.
#include "engine/resources/config_file.h"
#include "engine/resources/section_list.h"
#include "host/sys/backend.h"
#include "tests/support/game_folder.h"
#include "tests/support/resource_refs.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Stores the input as a loose script file and as the first of two archive entries, then reads both
// through the same section and key names, empty names included. The entry placed after it holds a
// known value, so a packed read that runs on past its own bytes shows itself. The section list
// then loads the same text by its loose name and by its packed one.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = (host::UseHeadless(), true);
    (void)ready;
    testsupport::GameFolder game;
    const std::string text(reinterpret_cast<const char*>(data), size);
    game.AddFile("script/_fz.txt", text);
    game.WritePac("srp.pac", {{"_fzp", text}, {"_after", "[A]\nK=after\n"}});

    const char* sections[] = {"A", "GAMESYSTEM", ""};
    const char* keys[] = {"K", "KEY", ""};
    ConfigFile loose, packed;
    loose.Open(testsupport::LooseRef("script/_fz.txt"));
    packed.Open(testsupport::EntryRef("srp.pac", testsupport::PacDataBase(2), size));
    for (const char* s : sections) {
        for (const char* k : keys) {
            // Sixteen bytes are fewer than many fuzzed values need, so the readers' handling of a
            // short buffer is exercised too.
            char out[16];
            loose.ReadValue(s, k, out, sizeof out);
            // The text is searched first because an input may itself contain "after", and then the
            // value proves nothing.
            if (packed.ReadValue(s, k, out, sizeof out) && std::string(out) == "after" &&
                text.find("after") == std::string::npos)
                __builtin_trap();  // read past its entry
            u32 hex = 0;
            loose.GetHex(s, k, &hex);
        }
    }
    SectionList list;
    for (const char* s : sections) {
        if (list.Load("_fz", s)) {
            char line[8];
            list.Get(list.Count() - 1, line, sizeof line);
            list.Find("a");
        }
        list.Load("_fzp", s);
    }
    return 0;
}
