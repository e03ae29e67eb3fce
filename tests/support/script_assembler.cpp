/*
 * Turns script text into binary records, at most one per line. AssembleScript cuts the text into
 * lines; each is split into words, which become a record's group, sub-command and argument bytes,
 * and EncodeScript then joins the records behind a count. The parsers stop at the first problem
 * and hand back a message, to which AssembleScript adds the line number. Encoding starts only when
 * every line has parsed, so a failure leaves the caller's output untouched.
 */
#include "tests/support/script_assembler.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "host/sys/sjis.h"

namespace testsupport {
namespace {

constexpr size_t kMaxArgs = 4096;
constexpr u16 kLabelGroup = 0x10;
constexpr u16 kLabelSub = 0;

struct GroupName {
    const char* name;
    u16 group;
};
constexpr GroupName kGroups[] = {{"text", 0x00},  {"flow", 0x10},   {"graphics", 0x20},
                                 {"sound", 0x30}, {"screen", 0x40}, {"system", 0x50}};

// Low byte first. Negative numbers arrive as their two's complement, so -2 in two bytes is FE FF.
void PutLe(std::vector<u8>* out, u64 v, int bytes) {
    for (int i = 0; i < bytes; ++i) out->push_back(static_cast<u8>(v >> (8 * i)));
}

// Exchanges the two halves of a byte, 0x41 to 0x14; applying it twice restores the byte.
u8 Swap(u8 b) { return static_cast<u8>((b << 4) | (b >> 4)); }

// A two-byte Shift-JIS character starts at s[i]; its second byte may be a
// backslash, which is then no escape.
bool IsTwoByteChar(const std::string& s, size_t i) {
    if (i + 1 >= s.size() || !host::sys::IsSjisLead(static_cast<unsigned char>(s[i]))) return false;
    const unsigned char trail = static_cast<unsigned char>(s[i + 1]);
    return trail >= 0x40 && trail <= 0xFC && trail != 0x7F;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Splits a line into words; a word may be or end in a "quoted" string, kept with
// its quotes for the argument parser. Comments end the line outside strings.
bool SplitWords(const std::string& line, std::vector<std::string>* words, std::string* error) {
    size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        // Tested only where a word begins, so a # inside a word such as a#b is kept.
        if (c == '#' || (c == '/' && i + 1 < line.size() && line[i + 1] == '/')) break;
        std::string word;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
            // A quote may open in the middle of a word, which keeps s:"a b" together despite the
            // blank.
            if (line[i] == '"') {
                word += line[i++];
                bool closed = false;
                while (i < line.size()) {
                    // Both bytes are copied at once, so neither an escaped quote nor the second
                    // byte of a character can end the string. Escapes stay unresolved until
                    // ParseString.
                    if (IsTwoByteChar(line, i) || (line[i] == '\\' && i + 1 < line.size())) {
                        word += line[i++];
                        word += line[i++];
                        continue;
                    }
                    word += line[i];
                    if (line[i++] == '"') {
                        closed = true;
                        break;
                    }
                }
                if (!closed) {
                    *error = "unterminated string";
                    return false;
                }
                continue;
            }
            word += line[i++];
        }
        words->push_back(word);
    }
    return true;
}

// The bytes of a "quoted" string with its escapes resolved.
bool ParseString(const std::string& word, std::string* out, std::string* error) {
    // The length test matters for a lone quote, which is its own first and last character.
    if (word.size() < 2 || word.front() != '"' || word.back() != '"') {
        *error = "expected a quoted string, got '" + word + "'";
        return false;
    }
    out->clear();
    for (size_t i = 1; i + 1 < word.size(); ++i) {
        char c = word[i];
        if (i + 2 < word.size() && IsTwoByteChar(word, i)) {
            *out += c;
            *out += word[++i];
            continue;
        }
        if (c != '\\') {
            *out += c;
            continue;
        }
        // The only character left is the closing quote, so the backslash has nothing to escape.
        if (i + 2 >= word.size()) {
            *error = "lone backslash";
            return false;
        }
        c = word[++i];
        switch (c) {
            case 'n': *out += '\n'; break;
            case 'r': *out += '\r'; break;
            case 't': *out += '\t'; break;
            case '0': *out += '\0'; break;
            case '"': *out += '"'; break;
            case '\\': *out += '\\'; break;
            case 'x': {
                // Both digits must lie before the closing quote, whose index is word.size() - 1:
                // \x41 gives one byte, 0x41.
                const int hi = i + 1 < word.size() - 1 ? HexDigit(word[i + 1]) : -1;
                const int lo = i + 2 < word.size() - 1 ? HexDigit(word[i + 2]) : -1;
                if (hi < 0 || lo < 0) {
                    *error = "\\x needs two hex digits";
                    return false;
                }
                *out += static_cast<char>(hi * 16 + lo);
                i += 2;
                break;
            }
            default: *error = std::string("unknown escape \\") + c; return false;
        }
    }
    return true;
}

bool ParseInteger(const std::string& text, i64 lo, i64 hi, i64* out, std::string* error) {
    if (text.empty()) {
        *error = "missing number";
        return false;
    }
    // strtoll sets errno on overflow but never clears it, so an old value would look like a
    // failure.
    errno = 0;
    char* end = nullptr;
    // Base 0 accepts 0x for hex and reads a leading zero as octal, so 010 is 8.
    const long long v = std::strtoll(text.c_str(), &end, 0);
    if (errno != 0 || *end != 0 || end == text.c_str()) {
        *error = "bad number '" + text + "'";
        return false;
    }
    if (v < lo || v > hi) {
        *error = "number " + text + " out of range";
        return false;
    }
    *out = v;
    return true;
}

// Appends the bytes of one argument. A bare quoted string is shorthand for type s and gets a
// closing NUL.
bool ParseArgument(const std::string& word, std::vector<u8>* args, std::string* error) {
    if (!word.empty() && word.front() == '"') {
        std::string s;
        if (!ParseString(word, &s, error)) return false;
        args->insert(args->end(), s.begin(), s.end());
        args->push_back(0);
        return true;
    }
    // Only the first colon separates type from value, so s:"a:b" keeps the second one.
    const size_t colon = word.find(':');
    if (colon == std::string::npos) {
        *error = "argument '" + word + "' has no type";
        return false;
    }
    const std::string type = word.substr(0, colon);
    const std::string value = word.substr(colon + 1);
    struct IntType {
        const char* name;
        int bytes;
        i64 lo, hi;
    };
    static const IntType kInts[] = {
        {"u8", 1, 0, 0xFF},   {"u16", 2, 0, 0xFFFF},     {"u32", 4, 0, 0xFFFFFFFFll},
        {"i8", 1, -128, 127}, {"i16", 2, -32768, 32767}, {"i32", 4, -2147483648ll, 2147483647ll},
    };
    for (const IntType& t : kInts) {
        if (type != t.name) continue;
        i64 v;
        // The range is checked before the value is cut to its width, so u8:256 is an error and not
        // 0.
        if (!ParseInteger(value, t.lo, t.hi, &v, error)) return false;
        PutLe(args, static_cast<u64>(v), t.bytes);
        return true;
    }
    if (type == "f32") {
        char* end = nullptr;
        const float f = std::strtof(value.c_str(), &end);
        if (value.empty() || *end != 0) {
            *error = "bad float '" + value + "'";
            return false;
        }
        u32 bits;
        // Copies the bit pattern, so 1.0 is stored as 00 00 80 3F.
        std::memcpy(&bits, &f, sizeof bits);
        PutLe(args, bits, 4);
        return true;
    }
    if (type == "s" || type == "b") {
        std::string s;
        if (!ParseString(value, &s, error)) return false;
        args->insert(args->end(), s.begin(), s.end());
        // Type b is the same text without the closing NUL.
        if (type == "s") args->push_back(0);
        return true;
    }
    if (type == "x") {
        if (value.size() % 2 != 0) {
            *error = "odd number of hex digits";
            return false;
        }
        for (size_t i = 0; i < value.size(); i += 2) {
            const int hi = HexDigit(value[i]), lo = HexDigit(value[i + 1]);
            if (hi < 0 || lo < 0) {
                *error = "bad hex '" + value + "'";
                return false;
            }
            args->push_back(static_cast<u8>(hi * 16 + lo));
        }
        return true;
    }
    if (type == "z") {
        i64 n;
        if (!ParseInteger(value, 0, kMaxArgs, &n, error)) return false;
        args->insert(args->end(), static_cast<size_t>(n), 0);
        return true;
    }
    if (type.size() > 1 && type[0] == 'c') {
        i64 width;
        // The field width is part of the type name: c8:"abc" gives three text bytes and five
        // zeros. Text that fills the field exactly gets no NUL.
        if (!ParseInteger(type.substr(1), 1, kMaxArgs, &width, error)) return false;
        std::string s;
        if (!ParseString(value, &s, error)) return false;
        if (s.size() > static_cast<size_t>(width)) {
            *error = "text longer than its " + type.substr(1) + "-byte field";
            return false;
        }
        args->insert(args->end(), s.begin(), s.end());
        args->insert(args->end(), static_cast<size_t>(width) - s.size(), 0);
        return true;
    }
    *error = "unknown argument type '" + type + "'";
    return false;
}

bool ParseGroup(const std::string& word, u16* group, std::string* error) {
    for (const GroupName& g : kGroups) {
        if (word == g.name) {
            *group = g.group;
            return true;
        }
    }
    i64 v;
    // Names are tried first, then any 16-bit number, so groups without a name can still be
    // written.
    if (!ParseInteger(word, 0, 0xFFFF, &v, error)) {
        *error = "unknown group '" + word + "'";
        return false;
    }
    *group = static_cast<u16>(v);
    return true;
}

bool ParseLine(const std::string& line, std::vector<ScriptRecordBytes>* records, std::string* error) {
    std::vector<std::string> words;
    if (!SplitWords(line, &words, error)) return false;
    // Blank and comment lines succeed without adding a record.
    if (words.empty()) return true;
    ScriptRecordBytes record;
    if (words[0] == "label") {
        if (words.size() != 2) {
            *error = "label takes one name";
            return false;
        }
        record.group = kLabelGroup;
        record.sub = kLabelSub;
        std::string name = words[1];
        // SplitWords yields no empty words, so front() is valid. Quotes are needed only for names
        // with blanks or escapes.
        if (name.front() == '"' && !ParseString(words[1], &name, error)) return false;
        record.args.assign(name.begin(), name.end());
        record.args.push_back(0);
    } else {
        if (words.size() < 2) {
            *error = "a record needs a group and a sub-command";
            return false;
        }
        if (!ParseGroup(words[0], &record.group, error)) return false;
        i64 sub;
        if (!ParseInteger(words[1], 0, 0xFFFF, &sub, error)) return false;
        record.sub = static_cast<u16>(sub);
        for (size_t i = 2; i < words.size(); ++i)
            if (!ParseArgument(words[i], &record.args, error)) return false;
    }
    // The limit applies to all arguments of the record together, including closing NULs and
    // padding.
    if (record.args.size() > kMaxArgs) {
        *error = "arguments over 4096 bytes";
        return false;
    }
    records->push_back(std::move(record));
    return true;
}

}  // namespace

std::vector<u8> EncodeScript(const std::vector<ScriptRecordBytes>& records, i64 count) {
    std::vector<u8> out;
    // A negative count means the real number of records; any other value is written as given, even
    // if it disagrees with them.
    PutLe(&out, count < 0 ? records.size() : static_cast<u64>(count), 4);
    for (const ScriptRecordBytes& r : records) {
        // The length covers group, sub-command and arguments but not itself: three argument bytes
        // give 7. An override is written unchecked.
        PutLe(&out, r.overrideLength ? r.length : 4 + r.args.size(), 2);
        PutLe(&out, r.group, 2);
        PutLe(&out, r.sub, 2);
        // Only argument bytes have their halves exchanged; the count and the record headers stay
        // plain.
        for (u8 b : r.args) out.push_back(Swap(b));
    }
    return out;
}

bool AssembleScript(const std::string& text, std::vector<u8>* out, std::string* error) {
    std::vector<ScriptRecordBytes> records;
    size_t start = 0;
    int lineNumber = 0;
    // With <= an empty text still counts as one empty line, and the step past the end finishes the
    // loop.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        ++lineNumber;
        std::string message;
        if (!ParseLine(text.substr(start, end - start), &records, &message)) {
            if (error) *error = "line " + std::to_string(lineNumber) + ": " + message;
            return false;
        }
        start = end + 1;
    }
    if (out) *out = EncodeScript(records);
    return true;
}

// An empty result can only mean failure, since a script without records still holds its four count
// bytes.
std::string AssembleScriptOrEmpty(const std::string& text, std::string* error) {
    std::vector<u8> bytes;
    if (!AssembleScript(text, &bytes, error)) return std::string();
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace testsupport
