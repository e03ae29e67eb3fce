// Builds the demo game folder from the sources in demo/: the text resources of
// script/ (UTF-8 here, Shift-JIS in the game) and the scripts assembled from its
// .scr files are packed into srp.pac, each under its file's stem; the demo's
// pictures (pictures.cpp), its message window's (message_window.cpp) and its
// choice and question pictures (system_pictures.cpp) go into grd.pac as GRP
// pictures, with the rule mask; its sounds are made in sounds.cpp.
#include "demo/message_window.h"
#include "demo/pictures.h"
#include "demo/sounds.h"
#include "demo/system_pictures.h"
#include "host/sys/sjis.h"
#include "tests/support/grp_encoder.h"
#include "tests/support/pac_writer.h"
#include "tests/support/script_assembler.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool ReadWhole(const fs::path& path, std::string* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    *out = s.str();
    return true;
}

bool WriteWhole(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}

// Text resources end their lines as the game's tools wrote them.
std::string ToGameText(const std::string& utf8) {
    std::string crlf;
    for (char c : utf8) {
        if (c == '\n') crlf += '\r';
        if (c != '\r') crlf += c;
    }
    return host::sys::Utf8ToSjis(crlf.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <demo source folder> <game folder>\n", argv[0]);
        return 2;
    }
    const fs::path source = argv[1];
    const fs::path game = argv[2];
    std::error_code ec;
    fs::create_directories(game, ec);
    if (ec) {
        std::fprintf(stderr, "cannot make %s\n", game.c_str());
        return 1;
    }

    std::vector<fs::path> texts, sources;
    for (const auto& entry : fs::directory_iterator(source / "script")) {
        if (!entry.is_regular_file()) continue;
        if (entry.path().extension() == ".txt") texts.push_back(entry.path());
        if (entry.path().extension() == ".scr") sources.push_back(entry.path());
    }
    std::sort(texts.begin(), texts.end());
    std::sort(sources.begin(), sources.end());

    std::vector<testsupport::PacItem> scripts;
    for (const auto& path : texts) {
        std::string utf8;
        if (!ReadWhole(path, &utf8)) {
            std::fprintf(stderr, "cannot read %s\n", path.c_str());
            return 1;
        }
        scripts.push_back({path.stem().string(), ToGameText(utf8)});
    }
    for (const auto& path : sources) {
        std::string utf8, error;
        if (!ReadWhole(path, &utf8)) {
            std::fprintf(stderr, "cannot read %s\n", path.c_str());
            return 1;
        }
        // Texts inside the script are Shift-JIS in the game, as everywhere else.
        const std::string compiled = testsupport::AssembleScriptOrEmpty(host::sys::Utf8ToSjis(utf8.c_str()), &error);
        if (compiled.empty()) {
            std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
            return 1;
        }
        scripts.push_back({path.stem().string(), compiled});
    }
    // One index in name order, whichever file a resource came from.
    std::sort(scripts.begin(), scripts.end(),
              [](const testsupport::PacItem& a, const testsupport::PacItem& b) { return a.name < b.name; });
    if (!WriteWhole(game / "srp.pac", testsupport::BuildPac(scripts))) {
        std::fprintf(stderr, "cannot write srp.pac\n");
        return 1;
    }
    std::vector<testsupport::PacItem> pictures;
    testsupport::GrpEncodeOptions opaque;
    opaque.alpha = false;
    for (const demo::DemoPicture& picture : demo::DemoPictures()) {
        const std::vector<u8> grp = testsupport::EncodeGrp(picture.source, GRP_HUFFMAN_LZ,
                                                           picture.alpha ? testsupport::GrpEncodeOptions{} : opaque);
        pictures.push_back({picture.name, std::string(grp.begin(), grp.end())});
    }
    const std::vector<u8> mask =
        testsupport::EncodeRuleMask(demo::kScreenWidth, demo::kScreenHeight, demo::SunriseMaskGrey());
    pictures.push_back({demo::kRuleMaskName, std::string(mask.begin(), mask.end())});
    for (const demo::WindowPicture& picture : demo::MessageWindowPictures()) {
        const std::vector<u8> grp = testsupport::EncodeGrp(picture.source, GRP_HUFFMAN_LZ);
        pictures.push_back({picture.name, std::string(grp.begin(), grp.end())});
    }
    for (const demo::SystemPicture& picture : demo::SystemPictures()) {
        const std::vector<u8> grp = testsupport::EncodeGrp(picture.source, GRP_HUFFMAN_LZ);
        pictures.push_back({picture.name, std::string(grp.begin(), grp.end())});
    }
    std::sort(pictures.begin(), pictures.end(),
              [](const testsupport::PacItem& a, const testsupport::PacItem& b) { return a.name < b.name; });
    // Names such as "sys_message_base_01" pass the default 16 bytes.
    constexpr u8 kPictureNameLength = 32;
    if (!WriteWhole(game / "grd.pac", testsupport::BuildPac(pictures, kPictureNameLength))) {
        std::fprintf(stderr, "cannot write grd.pac\n");
        return 1;
    }
    if (!WriteDemoSounds(game)) return 1;
    return 0;
}
