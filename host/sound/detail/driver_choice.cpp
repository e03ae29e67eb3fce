/*
 * Splits the driver decision in two: ReadAudioEnvironment gathers variables and socket checks from
 * the process, and AudioDriverList works only from its arguments, so it gives the same answer for
 * the same input.
 */
#include "host/sound/detail/driver_choice.h"

#include <sys/stat.h>

#include <cstdlib>

namespace host::sound::detail {
namespace {

bool IsSocket(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// A variable set to an empty string counts as unset.
bool Set(const char* v) { return v && *v; }

}  // namespace

AudioEnvironment ReadAudioEnvironment() {
    AudioEnvironment env;
    env.userDrivers = std::getenv("SDL_AUDIODRIVER");
    env.pulseServer = std::getenv("PULSE_SERVER");
    env.runtimeDir = std::getenv("XDG_RUNTIME_DIR");
    // Set must come first, because a std::string cannot be built from a null runtimeDir.
    env.pulseSocket = (Set(env.runtimeDir) && IsSocket(std::string(env.runtimeDir) + "/pulse/native")) ||
                      IsSocket("/run/pulse/native") || IsSocket("/var/run/pulse/native");
    return env;
}

std::string AudioDriverList(const AudioEnvironment& env, const std::vector<std::string>& sdlDrivers) {
    // Without a runtime folder the client looks elsewhere; let SDL probe.
    if (Set(env.userDrivers) || Set(env.pulseServer) || !Set(env.runtimeDir) || env.pulseSocket) return {};
    bool hasPulse = false;
    std::string list;
    // The drivers pulseaudio, alsa, dummy give "alsa"; alsa and dummy alone give an empty list,
    // since there is no pulseaudio to leave out.
    for (const std::string& d : sdlDrivers) {
        if (d == "pulseaudio") {
            hasPulse = true;
            continue;
        }
        if (d == "dummy" || d == "disk") continue;
        if (!list.empty()) list += ',';
        list += d;
    }
    // With nothing else to try, SDL's probe keeps its chance.
    return hasPulse ? list : std::string();
}

}  // namespace host::sound::detail
