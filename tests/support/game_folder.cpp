/*
 * Keeps a test's game files below the headless root. Loose files go straight to disk; archives are
 * also remembered in memory, since adding an entry means building the whole pac again from its
 * list. Each path or archive call first checks whether the root has changed.
 */
#include "tests/support/game_folder.h"

#include "host/sys/file.h"
#include "host/sys/headless.h"
#include "host/sys/sjis.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace testsupport {

GameFolder::GameFolder() { Follow(); }

// Const because path queries call it too, hence the mutable members. Without the clearing, entries
// added under an earlier root would be written into archives of the new one.
void GameFolder::Follow() const {
    const char* root = host::sys::headless::Root();
    if (root_ != root) {
        root_ = root;
        archives_.clear();
    }
}

const std::string& GameFolder::Root() const {
    Follow();
    return root_;
}

std::string GameFolder::NativePath(const std::string& relative) const {
    Follow();
    std::string rel = host::sys::SjisToUtf8(relative.c_str());
    // Done after the conversion to UTF-8: in Shift-JIS the byte 0x5C can be the second half of a
    // character, as in 83 5C, and must not become a slash.
    for (char& c : rel)
        if (c == '\\') c = '/';
    return root_ + "/" + rel;
}

bool GameFolder::AddFile(const std::string& relative, const std::string& bytes) {
    const std::filesystem::path path = NativePath(relative);
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushed here so that a failed write shows in the result and not unnoticed in the destructor.
    return static_cast<bool>(out.flush());
}

bool GameFolder::AddFolder(const std::string& relative) {
    std::error_code ec;
    std::filesystem::create_directories(NativePath(relative), ec);
    return std::filesystem::is_directory(NativePath(relative), ec);
}

bool GameFolder::Remove(const std::string& relative) {
    std::error_code ec;
    return std::filesystem::remove_all(NativePath(relative), ec) > 0;
}

std::string GameFolder::ReadFile(const std::string& relative) const {
    std::ifstream in(NativePath(relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool GameFolder::Exists(const std::string& relative) const {
    std::error_code ec;
    return std::filesystem::exists(NativePath(relative), ec);
}

bool GameFolder::AddPacEntry(const std::string& archive, const std::string& name, const std::string& bytes) {
    // Must come before the reference is taken, as it may clear the map.
    Follow();
    Archive& a = archives_[archive];
    a.items.push_back({name, bytes});
    return AddFile(archive, BuildPac(a.items, a.nameLength));
}

bool GameFolder::WritePac(const std::string& archive, const std::vector<PacItem>& items, u8 nameLength) {
    Follow();
    Archive& a = archives_[archive];
    a.items = items;
    a.nameLength = nameLength;
    return AddFile(archive, BuildPac(items, nameLength));
}

bool GameFolder::SetSystemText(const std::string& text) {
    Follow();
    Archive& a = archives_["srp.pac"];
    // An existing entry is changed in place and keeps its position; AddPacEntry would append a
    // second "_system".
    for (PacItem& item : a.items) {
        if (item.name == "_system") {
            item.bytes = text;
            return AddFile("srp.pac", BuildPac(a.items, a.nameLength));
        }
    }
    return AddPacEntry("srp.pac", "_system", text);
}

const char kFullSoundVolumes[] = "[SYSTEM]\r\nSYS_DEF_SOUND_VOLUME=100,100,100,100\r\n";

std::string SystemText(const std::string& title, const std::string& brand, const std::string& extraLines) {
    return "[GAMESYSTEM]\r\n"
           "GAME_TITLE=" +
           title +
           "\r\n"
           "BRAND_NAME=" +
           brand +
           "\r\n"
           "DEF_WINDOW_WIDTH=800\r\n"
           "DEF_WINDOW_HEIGHT=600\r\n" +
           extraLines + "[END]\r\n";
}

}  // namespace testsupport
