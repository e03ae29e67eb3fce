/*
 * Looks up named values in small text files laid out as a folder tree. Open splits the key path,
 * walks it below each root of the chosen backend and hands the first file found to LoadText, which
 * feeds ParseLine one line at a time to fill values_. ReadString and ReadDword answer from that
 * list through Find, so a later change to the file is not seen until the key is opened again. Text
 * is UTF-8 on disk and Shift-JIS in memory.
 */
#include "host/sys/registry.h"

#include "host/sys/detail/backend_choice.h"
#include "host/sys/headless.h"
#include "host/sys/sjis.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace host::sys {

namespace {

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool EqualNoCase(const char* a, size_t aLength, const char* b, size_t bLength) {
    if (aLength != bLength) return false;
    for (size_t i = 0; i < aLength; ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    }
    return true;
}

bool StartsWithNoCase(const char* text, size_t length, const char* prefix) {
    size_t n = std::strlen(prefix);
    return length >= n && EqualNoCase(text, n, prefix, n);
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Splits a Shift-JIS key path at '\' and '/', never inside a two-byte character.
bool SplitKeyPath(const char* subkey, std::vector<std::string>* parts) {
    std::string current;
    for (const char* p = subkey;; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c == 0 || c == '\\' || c == '/') {
            // A leading, trailing or doubled separator leaves current empty and refuses the whole
            // path.
            if (current.empty() || current == "." || current == "..") return false;
            parts->push_back(current);
            current.clear();
            if (c == 0) break;
            continue;
        }
        current += char(c);
        // The second byte of a two-byte character can equal '\', so it is taken together with its
        // lead byte. A lead byte just before the terminator is kept alone, or p would step past
        // the end.
        if (IsSjisLead(c) && p[1] != 0) current += *++p;
    }
    return !parts->empty();
}

// The entry of folder whose name matches name, exact spelling first.
bool FindEntry(const std::string& folder, const std::string& name, std::string* found) {
    struct stat st;
    std::string exact = folder + "/" + name;
    if (::lstat(exact.c_str(), &st) == 0) {
        *found = exact;
        return true;
    }
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return false;
    bool ok = false;
    // When several entries differ only in case and none is spelled exactly, the first one readdir
    // returns wins, in no set order.
    while (dirent* e = ::readdir(dir)) {
        if (EqualNoCase(e->d_name, std::strlen(e->d_name), name.data(), name.size())) {
            *found = folder + "/" + e->d_name;
            ok = true;
            break;
        }
    }
    ::closedir(dir);
    return ok;
}

bool ResolveKeyFile(const std::string& root, const std::vector<std::string>& parts, std::string* path) {
    std::string at = root;
    for (size_t i = 0; i < parts.size(); ++i) {
        std::string name = SjisToUtf8(parts[i].c_str());
        if (i + 1 == parts.size()) name += ".txt";
        // The variable at is both the folder searched and the result, which works because
        // FindEntry builds the new path in full before assigning it.
        if (!FindEntry(at, name, &at)) return false;
    }
    struct stat st;
    // stat follows links, so a link to a regular file counts as a key file. path is written only
    // when both tests pass.
    return ::stat(at.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (*path = at, true);
}

struct RegistryOps {
    // Folders a key is looked for under, in order.
    std::vector<std::string> (*roots)();
};

std::vector<std::string> RealRoots() {
    std::vector<std::string> roots;
    const char* env = std::getenv("ORVANTO_REGISTRY_ROOT");
    if (env && *env) {
        roots.push_back(env);
        return roots;
    }
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    // A relative XDG_CONFIG_HOME is passed over as if unset, and HOME is tried next. With neither
    // usable, only the /etc folder is searched.
    if (config && config[0] == '/') {
        roots.push_back(std::string(config) + "/orvanto/registry");
    } else if (home && home[0] == '/') {
        roots.push_back(std::string(home) + "/.config/orvanto/registry");
    }
    roots.push_back("/etc/orvanto/registry");
    return roots;
}

std::vector<std::string> HeadlessRoots() { return {headless::RegistryRoot()}; }

constexpr RegistryOps kRealRegistry = {RealRoots};
constexpr RegistryOps kHeadlessRegistry = {HeadlessRoots};

constinit detail::BackendChoice<RegistryOps> g_registry{&kRealRegistry, &kHeadlessRegistry};

// Reads the whole file, refusing one larger than the limit.
bool ReadSmallFile(const std::string& path, std::string* text) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    // Room for one byte more than the limit tells a file of exactly the limit, which is accepted,
    // from a longer one.
    text->assign(kRegistryFileMax + 1, '\0');
    size_t n = std::fread(text->data(), 1, text->size(), f);
    bool ok = !std::ferror(f) && n <= kRegistryFileMax;
    std::fclose(f);
    text->resize(ok ? n : 0);
    return ok;
}

bool ParseDword(const char* p, const char* end, u32* out) {
    while (p < end && IsBlank(p[0])) ++p;
    while (end > p && IsBlank(end[-1])) --end;
    int base = 10;
    // A bare "0x" is too short for this test, stays decimal and is refused at the 'x'.
    if (end - p > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        base = 16;
        p += 2;
    }
    if (p == end) return false;
    u64 value = 0;
    for (; p < end; ++p) {
        int digit;
        char c = LowerAscii(*p);
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else {
            return false;
        }
        value = value * u64(base) + u64(digit);
        // Checked after each digit, so the 64-bit value cannot wrap. "4294967296" is refused at
        // its last digit, where 429496729 * 10 + 6 exceeds the limit by one.
        if (value > 0xFFFFFFFFull) return false;
    }
    *out = u32(value);
    return true;
}

}  // namespace

bool RegistryKey::Open(const char* subkey) {
    Close();
    std::vector<std::string> parts;
    if (!subkey || !SplitKeyPath(subkey, &parts)) return false;
    for (const std::string& root : g_registry->roots()) {
        std::string path, text;
        if (!ResolveKeyFile(root, parts, &path)) continue;
        // A file that is found but cannot be read, or is too large, ends the search; later roots
        // are not tried.
        if (!ReadSmallFile(path, &text)) return false;
        return LoadText(text.data(), text.size());
    }
    return false;
}

bool RegistryKey::LoadText(const char* text, size_t size) {
    // The old values go first, so text refused for its size leaves the key closed and empty.
    Close();
    if (size > kRegistryFileMax) return false;
    // A UTF-8 byte order mark would otherwise become part of the first line's name.
    if (size >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0) {
        text += 3;
        size -= 3;
    }
    size_t start = 0;
    while (start < size) {
        const char* nl = static_cast<const char*>(std::memchr(text + start, '\n', size - start));
        size_t end = nl ? size_t(nl - text) : size;
        ParseLine(text + start, end - start);
        // For a last line without a newline, end is size, so start passes it and the loop stops.
        start = end + 1;
    }
    open_ = true;
    return true;
}

void RegistryKey::ParseLine(const char* line, size_t length) {
    if (length > 0 && line[length - 1] == '\r') --length;
    // The conversion to Shift-JIS takes a C string and would cut the line at a zero byte.
    if (std::memchr(line, '\0', length)) return;  // not text
    const char* end = line + length;
    const char* p = line;
    while (p < end && IsBlank(*p)) ++p;
    if (p == end || *p == '#' || *p == ';') return;
    const char* eq = static_cast<const char*>(std::memchr(p, '=', size_t(end - p)));
    if (!eq) return;
    const char* nameEnd = eq;
    while (nameEnd > p && IsBlank(nameEnd[-1])) --nameEnd;
    if (nameEnd == p) return;

    Value v;
    v.name = Utf8ToSjis(std::string(p, nameEnd).c_str());
    const char* data = eq + 1;
    while (data < end && IsBlank(*data)) ++data;
    size_t rest = size_t(end - data);
    // Blanks are skipped before the type tag but kept after "sz:", so "Dir = sz: x" stores " x".
    if (StartsWithNoCase(data, rest, "sz:")) {
        v.type = kRegSz;
        v.text = Utf8ToSjis(std::string(data + 3, end).c_str());
    } else if (StartsWithNoCase(data, rest, "dword:")) {
        v.type = kRegDword;
        if (!ParseDword(data + 6, end, &v.number)) return;
    } else {
        return;
    }
    // Only lines that parsed get here, so a bad line does not claim its name: after "N=dword:zz",
    // a line "N=dword:5" still counts.
    for (const Value& old : values_) {
        if (EqualNoCase(old.name.data(), old.name.size(), v.name.data(), v.name.size())) return;
    }
    values_.push_back(std::move(v));
}

void RegistryKey::Close() {
    values_.clear();
    open_ = false;
}

// The pointer leads into values_ and holds only until the key is closed or loaded again. Names are
// unique there, so the first match settles the answer even when its type is wrong.
const RegistryKey::Value* RegistryKey::Find(const char* name, u32 type) const {
    if (!open_ || !name) return nullptr;
    size_t n = std::strlen(name);
    for (const Value& v : values_) {
        if (EqualNoCase(v.name.data(), v.name.size(), name, n)) return v.type == type ? &v : nullptr;
    }
    return nullptr;
}

bool RegistryKey::ReadString(const char* name, char* out, size_t outSize) const {
    const Value* v = Find(name, kRegSz);
    // Equal sizes fail too, because the terminator needs a byte: nine bytes of text need an
    // outSize of ten.
    if (!v || !out || v->text.size() >= outSize) return false;
    std::memcpy(out, v->text.c_str(), v->text.size() + 1);
    return true;
}

bool RegistryKey::ReadDword(const char* name, u32* out) const {
    const Value* v = Find(name, kRegDword);
    if (!v || !out) return false;
    *out = v->number;
    return true;
}

namespace headless {
void UseRegistry(Backend b) { g_registry.Use(b); }
std::string RegistryRoot() { return std::string(sys::headless::Root()) + "/registry"; }
}  // namespace headless

}  // namespace host::sys
