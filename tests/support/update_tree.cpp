/*
 * Writes and reads real files, the setup record being one of them. WriteSetupRecord goes through
 * WriteNativeFile, which has MakeNativeFolders build the parent folders first. Write failures are
 * not reported, so a test notices them only through what it reads back.
 */
#include "tests/support/update_tree.h"

#include "host/sys/headless.h"
#include "host/sys/registry.h"

#include <sys/stat.h>

#include <cstdio>

namespace testsupport {

void MakeNativeFolders(const std::string& path) {
    // The search starts at 1 to pass over the root slash: "/a/b/c" makes "/a", "/a/b" and then the
    // whole path. For a folder that exists, mkdir fails and the result is ignored.
    for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1)) {
        ::mkdir(path.substr(0, at).c_str(), 0777);
    }
    ::mkdir(path.c_str(), 0777);
}

void WriteNativeFile(const std::string& path, const std::string& bytes) {
    size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0) MakeNativeFolders(path.substr(0, slash));
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

std::string ReadNativeFile(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return "<missing>";
    std::string bytes;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
    std::fclose(f);
    return bytes;
}

void WriteSetupRecord(const std::string& text) {
    WriteNativeFile(host::sys::headless::RegistryRoot() + "/SOFTWARE/HALVERN/Orvanto.txt", text);
}

std::string SetupRecordText(const std::string& installFolder) {
    return "Dir=sz:" + installFolder + "\nCD=sz:/media/cdrom\nInstType=dword:1\n";
}

}  // namespace testsupport
