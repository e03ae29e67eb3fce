/*
 * Finds the folders for application data and documents from environment variables, then for
 * documents the user-dirs.dirs file, then a default under the home folder. XdgSpecialFolder picks
 * the sources for an id, and XdgUserDir parses the file's text without touching the disk. An empty
 * string from one source means it has no usable value and sends the search on to the next.
 */
#include "host/sys/detail/xdg.h"

#include "host/sys/folders.h"

#include <pwd.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace host::sys {
namespace {

// Falls back from HOME to the user database and then to /tmp, so the result is an absolute path
// whatever the environment holds.
std::string Home() {
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return home;
    if (passwd* pw = getpwuid(getuid()))
        if (pw->pw_dir && pw->pw_dir[0] == '/') return pw->pw_dir;
    return "/tmp";
}

std::string AbsoluteEnv(const char* name) {
    const char* v = std::getenv(name);
    return (v && v[0] == '/') ? std::string(v) : std::string();
}

// A missing file gives empty text, which the parser treats like a file without the key. Reading
// stops at 64 KB.
std::string ReadSmallFile(const std::string& path) {
    std::string text;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return text;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && text.size() < 65536) text.append(buf, n);
    std::fclose(f);
    return text;
}

}  // namespace

std::string XdgUserDir(const char* text, const char* key, const char* home) {
    if (!text || !key || !home) return std::string();
    size_t keyLen = std::strlen(key);
    const char* line = text;
    while (*line) {
        const char* eol = std::strchr(line, '\n');
        std::string l(line, eol ? static_cast<size_t>(eol - line) : std::strlen(line));
        line = eol ? eol + 1 : line + l.size();
        size_t i = l.find_first_not_of(" \t");
        if (i == std::string::npos || l.compare(i, keyLen, key) != 0) continue;
        i += keyLen;
        // The equals sign must follow at once, so a longer key that starts with this one is passed
        // over.
        if (i >= l.size() || l[i] != '=') continue;
        std::string value = l.substr(i + 1);
        while (!value.empty() && (value.back() == '\r' || value.back() == ' ' || value.back() == '\t'))
            value.pop_back();
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        // With home /home/u, "$HOME/Docs/" becomes /home/u/Docs, while $HOMEX is left alone and
        // then fails the absolute test. The first line with the key decides, even if its value
        // turns out unusable.
        if (value.compare(0, 5, "$HOME") == 0 && (value.size() == 5 || value[5] == '/'))
            value = std::string(home) + value.substr(5);
        while (value.size() > 1 && value.back() == '/') value.pop_back();
        return value.size() > 0 && value[0] == '/' ? value : std::string();
    }
    return std::string();
}

std::string XdgSpecialFolder(int id) {
    if (id == kFolderAppData || id == kFolderCommonAppData) {
        std::string data = AbsoluteEnv("XDG_DATA_HOME");
        return data.empty() ? Home() + "/.local/share" : data;
    }
    if (id == kFolderPersonal) {
        std::string docs = AbsoluteEnv("XDG_DOCUMENTS_DIR");
        if (!docs.empty()) return docs;
        std::string config = AbsoluteEnv("XDG_CONFIG_HOME");
        if (config.empty()) config = Home() + "/.config";
        std::string home = Home();
        docs = XdgUserDir(ReadSmallFile(config + "/user-dirs.dirs").c_str(), "XDG_DOCUMENTS_DIR", home.c_str());
        return docs.empty() ? home + "/Documents" : docs;
    }
    return std::string();
}

}  // namespace host::sys
