/*
 * Puts a multiple-choice question on the controlling terminal and turns the typed line into the id
 * of one choice. AskOnTerminal writes the caption, text and numbered list as one string, then
 * repeats prompt, ReadLine and ParseTerminalAnswer until an answer is understood. The parser
 * touches no terminal and can be used alone. A false result from asking covers a terminal that
 * cannot be opened, input that ends and tries that run out.
 */
#include "host/window/detail/terminal_question.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace host::window {
namespace {

constexpr size_t kMaxAnswer = 256;
constexpr int kMaxTries = 10;  // a terminal that keeps typing nonsense has chosen nothing

// The caller's n decides the kind of match: the label's full length gives a whole match, the
// answer's own length a prefix test, so "ca" with n = 2 fits "cancel". The strlen check keeps the
// loop inside b.
bool SameIgnoringCase(const std::string& a, const char* b, size_t n) {
    if (!b || std::strlen(b) < n || a.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower((unsigned char)a[i]) != std::tolower((unsigned char)b[i])) return false;
    return true;
}

// write may take only part of the text, hence the loop. An error ends it silently.
void WriteAll(int fd, const std::string& s) {
    const char* p = s.data();
    size_t left = s.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        p += n;
        left -= size_t(n);
    }
}

// One line into out; false at end of input. An over-long line comes back
// marked too long, so it is refused rather than read cut.
bool ReadLine(int fd, std::string* out, bool* tooLong) {
    out->clear();
    *tooLong = false;
    for (;;) {
        char c;
        // One byte at a time, so nothing typed after the newline is consumed.
        ssize_t n = ::read(fd, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        // Text cut off by the end of input still counts as a line; only an empty rest reports the
        // end.
        if (n <= 0) return !out->empty() || *tooLong;
        if (c == '\n') return true;
        if (out->size() < kMaxAnswer)
            out->push_back(c);
        else
            *tooLong = true;
    }
}

}  // namespace

bool ParseTerminalAnswer(const char* line, const TerminalChoice* choices, int count, int defaultId, int* answer) {
    if (!choices || count <= 0) return false;
    std::string s = line ? line : "";
    size_t b = 0, e = s.size();
    while (b < e && std::isspace((unsigned char)s[b])) ++b;
    while (e > b && std::isspace((unsigned char)s[e - 1])) --e;
    s = s.substr(b, e - b);

    int found = -1;
    // An empty answer means the default. If no choice has defaultId, found stays -1 and the answer
    // is refused.
    if (s.empty()) {
        for (int i = 0; i < count; ++i)
            if (choices[i].id == defaultId) found = i;
    } else if (s.size() <= 4 && s.find_first_not_of("0123456789") == std::string::npos) {
        // Four digits at most, so atoi cannot overflow. With three choices "2" gives index 1,
        // while "0" and "4" are refused without being tried as labels.
        int n = std::atoi(s.c_str());
        if (n >= 1 && n <= count) found = n - 1;
    } else {
        // Whole labels go first, so a full match wins even where the same text begins several
        // keywords.
        for (int i = 0; i < count && found < 0; ++i) {
            const char* label = choices[i].label;
            if (label && SameIgnoringCase(s, label, std::strlen(label))) found = i;
        }
        // Keyword prefixes count only when they point to one choice.
        int matches = 0, match = -1;
        for (int i = 0; i < count && found < 0; ++i) {
            if (SameIgnoringCase(s, choices[i].keyword, s.size())) {
                ++matches;
                match = i;
            }
        }
        if (found < 0 && matches == 1) found = match;
    }
    if (found < 0) return false;
    if (answer) *answer = choices[found].id;
    return true;
}

bool AskOnTerminal(const char* caption, const char* text, const TerminalChoice* choices, int count, int defaultId,
                   int* answer) {
    int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    std::string out = "\n[ ";
    out += caption ? caption : "";
    out += " ]\n";
    out += text ? text : "";
    out += "\n";
    for (int i = 0; i < count; ++i) {
        char num[16];
        std::snprintf(num, sizeof num, "  %d) ", i + 1);
        out += num;
        out += choices[i].label ? choices[i].label : "";
        if (choices[i].id == defaultId) out += "  (Enter)";
        out += "\n";
    }
    WriteAll(fd, out);
    bool understood = false;
    for (int tries = 0; tries < kMaxTries && !understood; ++tries) {
        WriteAll(fd, "> ");
        std::string line;
        bool tooLong = false;
        if (!ReadLine(fd, &line, &tooLong)) break;
        // An over-long line is not parsed, but it uses up a try.
        understood = !tooLong && ParseTerminalAnswer(line.c_str(), choices, count, defaultId, answer);
    }
    ::close(fd);
    return understood;
}

}  // namespace host::window
