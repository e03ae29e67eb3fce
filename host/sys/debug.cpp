/*
 * Sends debug text to stderr as UTF-8 and hands the same text, still in Shift-JIS, to the keep
 * function of the current backend, which either drops it or appends it to a log in memory. One
 * mutex guards that log for writing, reading and clearing.
 */
#include "host/sys/debug.h"

#include "host/sys/detail/backend_choice.h"
#include "host/sys/detail/headless_state.h"
#include "host/sys/headless.h"
#include "host/sys/sjis.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

namespace host::sys {
namespace {

constexpr size_t kDebugTextMax = 4096;        // one output, terminator included
constexpr size_t kDebugLogMax = 1024 * 1024;  // headless log keeps the newest part

// This mutex and the log below are built on first use, so output from static initializers
// elsewhere finds them ready.
std::mutex& LogMutex() {
    static std::mutex m;
    return m;
}

std::string& Log() {
    static std::string log;
    return log;
}

struct DebugOps {
    // Takes the text after it went to stderr, already cut.
    void (*keep)(const std::string& text);
};

void KeepNothing(const std::string&) {}

void KeepInLog(const std::string& text) {
    std::lock_guard<std::mutex> lock(LogMutex());
    std::string& log = Log();
    log.append(text);
    if (log.size() > kDebugLogMax) log.erase(0, log.size() - kDebugLogMax);
}

constexpr DebugOps kRealDebug = {KeepNothing};
constexpr DebugOps kHeadlessDebug = {KeepInLog};

constinit detail::BackendChoice<DebugOps> g_debug{&kRealDebug, &kHeadlessDebug};

}  // namespace

void DebugOutput(const char* text) {
    if (!text) return;
    size_t len = strnlen(text, kDebugTextMax);
    if (len >= kDebugTextMax) {
        // Cut at the bound without splitting a two-byte character.
        len = 0;
        // Walks from the start because a byte seen alone may be a lead or a trail byte. At most
        // 4095 bytes are kept; with a lead byte at index 4094 its pair would need 4096, so the cut
        // falls at 4094.
        while (len < kDebugTextMax - 1) {
            size_t step = IsSjisLead(static_cast<unsigned char>(text[len])) ? 2 : 1;
            if (len + step > kDebugTextMax - 1) break;
            len += step;
        }
    }
    std::string cut(text, len);
    std::string shown = SjisToUtf8(cut.c_str());
    std::fwrite(shown.data(), 1, shown.size(), stderr);
    std::fflush(stderr);
    g_debug->keep(cut);
}

namespace headless {

void UseDebugOutput(Backend b) { g_debug.Use(b); }

const char* DebugLog() {
    std::lock_guard<std::mutex> lock(LogMutex());
    return Log().c_str();
}

void ClearDebugLog() {
    std::lock_guard<std::mutex> lock(LogMutex());
    Log().clear();
}

}  // namespace headless

namespace detail {
// Takes the log mutex through ClearDebugLog, so it must not be called with that mutex held.
void ResetHeadlessDebug() { headless::ClearDebugLog(); }
}  // namespace detail

}  // namespace host::sys
