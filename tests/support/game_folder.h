// A game folder for tests on the headless host: loose files in folders, pac archives
// and the "_system" configuration text, all below the headless root (the folder the
// game's relative paths start from). Call host::UseHeadless() first.
//
//   testsupport::GameFolder game;
//   game.SetSystemText(testsupport::SystemText("Title", "Brand"));
//   game.AddPacEntry("srp.pac", "start", scriptBytes);
//   game.AddFile("grp/bg01.bmp", bmpBytes);
#pragma once
#include "tests/support/pac_writer.h"

#include <map>
#include <string>
#include <vector>

namespace testsupport {

class GameFolder {
public:
    // Follows the current headless root: a folder made before UseHeadless() (a test
    // fixture's member, say) lands in the root that UseHeadless() then made.
    GameFolder();

    const std::string& Root() const;
    // Native (UTF-8) path of a relative Shift-JIS path with "/" or "\" separators.
    std::string NativePath(const std::string& relative) const;

    // A loose file; the folders above it are made as needed. Replaces an old file.
    bool AddFile(const std::string& relative, const std::string& bytes);
    bool AddFolder(const std::string& relative);
    bool Remove(const std::string& relative);
    // The file's bytes, empty when it cannot be read.
    std::string ReadFile(const std::string& relative) const;
    bool Exists(const std::string& relative) const;

    // Adds an entry to an archive ("srp.pac", "grd.pac", ...) and rewrites the archive
    // with every entry added to it so far, in order.
    bool AddPacEntry(const std::string& archive, const std::string& name, const std::string& bytes);
    // Writes a whole archive at once, replacing the entries added to it before.
    bool WritePac(const std::string& archive, const std::vector<PacItem>& items, u8 nameLength = kDefaultPacNameLength);

    // The "_system" configuration text, as the entry "_system" of srp.pac.
    bool SetSystemText(const std::string& text);

private:
    struct Archive {
        std::vector<PacItem> items;
        u8 nameLength = kDefaultPacNameLength;
    };
    // Forgets the archives of an earlier root.
    void Follow() const;

    mutable std::string root_;
    mutable std::map<std::string, Archive> archives_;
};

// A small "_system" text: a GAMESYSTEM section with the title, the brand, the 800 x 600
// design size and any extra "KEY=VALUE" lines (each ending in "\n"), closed by a header.
std::string SystemText(const std::string& title, const std::string& brand, const std::string& extraLines = "");
// Extra lines for SystemText: a SYSTEM section with every sound volume at 100
// percent (without one, the settings defaults start every channel silent).
extern const char kFullSoundVolumes[];

}  // namespace testsupport
