#include "host/window/display.h"

#include <vector>

#include "host/window/constants.h"
#include "host/window/detail/backend.h"
#include "host/window/detail/window_model.h"

namespace host::window {
namespace detail {
namespace {

struct State {
    bool loaded = false;
    DisplayMode desktop;
    DisplayMode current;
    std::vector<DisplayMode> modes;
    int changes = 0;
};

State& S() {
    static State* state = new State;
    return *state;
}

// The desktop as the backend saw it at the first call after its selection.
State& Modes() {
    State& s = S();
    if (!s.loaded) {
        s.loaded = true;
        s.modes.clear();
        s.desktop = DisplayMode{0, 0, 32, 60};
        Ops().readDisplayModes(&s.desktop, &s.modes);
        s.current = s.desktop;
    }
    return s;
}

}  // namespace

void SetDisplayTable(const DisplayMode& desktop, const DisplayMode* modes, int count) {
    State& s = S();
    s.loaded = true;
    s.desktop = desktop;
    s.current = desktop;
    s.modes.assign(modes, modes + (count > 0 && modes ? count : 0));
    NativeChanged();
}

int DisplayChanges() { return S().changes; }

void ResetDisplayModel() {
    State& s = S();
    s.loaded = false;
    s.changes = 0;
    NativeChanged();
}

}  // namespace detail

using detail::Modes;
using detail::NativeChanged;
using detail::Ops;

DisplayMode CurrentDisplayMode() { return Modes().current; }

bool EnumDisplayMode(int index, DisplayMode* mode) {
    auto& s = Modes();
    if (index < 0 || size_t(index) >= s.modes.size()) return false;
    if (mode) *mode = s.modes[size_t(index)];
    return true;
}

int ChangeDisplayMode(const DisplayMode* mode, u32 flags) {
    auto& s = Modes();
    if (int fault = Ops().displayChangeFault(flags); fault != DISP_CHANGE_SUCCESSFUL) return fault;
    if (!mode) {
        // No mode: back to the desktop, as a null request always meant.
        if (!(flags & CDS_TEST)) {
            s.current = s.desktop;
            ++s.changes;
            NativeChanged();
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
        NativeChanged();
    }
    return DISP_CHANGE_SUCCESSFUL;
}

void RestoreDisplayMode() {
    auto& s = Modes();
    s.current = s.desktop;
    NativeChanged();
}

}  // namespace host::window
