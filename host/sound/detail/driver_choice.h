// Which of SDL's audio drivers the real backend lets SDL try. SDL's PulseAudio
// driver loads libpulse and dbus to look for a server, and they stay mapped
// when none answers; so where no server can be found at the usual places, the
// other drivers are tried in SDL's order without it. A driver list the user
// gives (SDL_AUDIODRIVER) is left alone, and so is a setup we cannot read.
// Internal to host/sound.
#pragma once
#include <string>
#include <vector>

namespace host::sound::detail {

struct AudioEnvironment {
    const char* userDrivers = nullptr;  // SDL_AUDIODRIVER
    const char* pulseServer = nullptr;  // PULSE_SERVER
    const char* runtimeDir = nullptr;   // XDG_RUNTIME_DIR
    bool pulseSocket = false;           // a server socket where clients look first
};

// The process's own: the variables and the sockets under the runtime folder
// and the system-wide one.
AudioEnvironment ReadAudioEnvironment();

// The list to hand SDL, comma-separated; empty for SDL's own choice. The
// drivers SDL only uses by name (dummy, disk) never join the list.
std::string AudioDriverList(const AudioEnvironment& env, const std::vector<std::string>& sdlDrivers);

}  // namespace host::sound::detail
