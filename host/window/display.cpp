#include "host/window/display.h"

#include <SDL2/SDL.h>

#include <iterator>
#include <vector>

#include "host/sys/backend.h"
#include "host/window/constants.h"
#include "host/window/detail/sdl_video.h"

namespace host::window {
namespace {

struct State {
    bool loaded = false;
    DisplayMode desktop;
    DisplayMode current;
    std::vector<DisplayMode> modes;
    int failCode = DISP_CHANGE_SUCCESSFUL;
    int changes = 0;
};

State& S() {
    static State* state = new State;
    return *state;
}

constexpr DisplayMode kHeadlessModes[] = {
    {800, 600, 32, 60}, {1024, 768, 32, 60}, {1280, 720, 32, 60},
    {1280, 800, 32, 60}, {1280, 1024, 32, 60}, {1920, 1080, 32, 60},
};
constexpr DisplayMode kHeadlessDesktop = {1920, 1080, 32, 60};

bool SameMode(const DisplayMode& a, const DisplayMode& b) {
    return a.width == b.width && a.height == b.height && a.bitsPerPixel == b.bitsPerPixel &&
           a.refreshRate == b.refreshRate;
}

DisplayMode FromSdl(const SDL_DisplayMode& m) {
    DisplayMode d;
    d.width = m.w > 0 ? u32(m.w) : 0;
    d.height = m.h > 0 ? u32(m.h) : 0;
    // 24-bit colour in 32-bit pixels is what the engine calls a 32-bit mode.
    u32 bytes = u32(SDL_BYTESPERPIXEL(m.format));
    d.bitsPerPixel = bytes ? bytes * 8 : 32;
    d.refreshRate = m.refresh_rate > 0 ? u32(m.refresh_rate) : 60;
    return d;
}

void LoadNativeModes(State& s) {
    s.loaded = true;
    s.modes.clear();
    s.desktop = DisplayMode{0, 0, 32, 60};
    if (!StartVideo()) {
        s.current = s.desktop;
        return;
    }
    SDL_DisplayMode m;
    if (SDL_GetDesktopDisplayMode(0, &m) == 0) s.desktop = FromSdl(m);
    int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        if (SDL_GetDisplayMode(0, i, &m) != 0) continue;
        DisplayMode d = FromSdl(m);
        bool seen = false;
        for (const DisplayMode& k : s.modes) seen = seen || SameMode(k, d);
        if (!seen) s.modes.push_back(d);
    }
    bool hasDesktop = false;
    for (const DisplayMode& k : s.modes) hasDesktop = hasDesktop || SameMode(k, s.desktop);
    if (!hasDesktop && s.desktop.width && s.desktop.height) s.modes.push_back(s.desktop);
    s.current = s.desktop;
}

void LoadHeadlessModes(State& s, const DisplayMode& desktop, const DisplayMode* modes, int count) {
    s.loaded = true;
    s.desktop = desktop;
    s.current = desktop;
    s.modes.assign(modes, modes + (count > 0 && modes ? count : 0));
}

State& Modes() {
    State& s = S();
    if (!s.loaded) {
        if (IsHeadless())
            LoadHeadlessModes(s, kHeadlessDesktop, kHeadlessModes, int(std::size(kHeadlessModes)));
        else
            LoadNativeModes(s);
    }
    return s;
}

void ResetHeadlessState() {
    State& s = S();
    LoadHeadlessModes(s, kHeadlessDesktop, kHeadlessModes, int(std::size(kHeadlessModes)));
    s.failCode = DISP_CHANGE_SUCCESSFUL;
    s.changes = 0;
}

const bool g_registered = (RegisterHeadlessReset(&ResetHeadlessState), true);

}  // namespace

DisplayMode CurrentDisplayMode() {
    (void)g_registered;
    return Modes().current;
}

bool EnumDisplayMode(int index, DisplayMode* mode) {
    State& s = Modes();
    if (index < 0 || size_t(index) >= s.modes.size()) return false;
    if (mode) *mode = s.modes[size_t(index)];
    return true;
}

int ChangeDisplayMode(const DisplayMode* mode, u32 flags) {
    State& s = Modes();
    if (IsHeadless() && s.failCode != DISP_CHANGE_SUCCESSFUL) return s.failCode;
    if (!mode) {
        // No mode: back to the desktop, as a null request always meant.
        if (!(flags & CDS_TEST)) {
            s.current = s.desktop;
            ++s.changes;
        }
        return DISP_CHANGE_SUCCESSFUL;
    }
    // Only the size is requested; the desktop's own mode wins for its size, else
    // the first listed mode of that size.
    const DisplayMode* found = nullptr;
    if (mode->width == s.desktop.width && mode->height == s.desktop.height) found = &s.desktop;
    for (const DisplayMode& k : s.modes) {
        if (!found && k.width == mode->width && k.height == mode->height) found = &k;
    }
    if (!found) return DISP_CHANGE_BADMODE;
    if (!(flags & CDS_TEST)) {
        s.current = *found;
        ++s.changes;
    }
    return DISP_CHANGE_SUCCESSFUL;
}

void RestoreDisplayMode() {
    State& s = Modes();
    s.current = s.desktop;
}

namespace headless {

void SetDisplayModes(const DisplayMode& desktop, const DisplayMode* modes, int count) {
    LoadHeadlessModes(S(), desktop, modes, count);
}

void FailDisplayChange(int code) { S().failCode = code; }

int DisplayChangeCount() { return S().changes; }

}  // namespace headless

}  // namespace host::window
