// Which audio drivers SDL is let try: PulseAudio's probe only where a server
// can be found, the user's own list always.
#include "host/sound/detail/driver_choice.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using host::sound::detail::AudioDriverList;
using host::sound::detail::AudioEnvironment;

// A non-empty answer is the given order without pulseaudio, disk and dummy, joined by commas. It
// comes only when the user names no driver, no server is named, a runtime folder is known and no
// socket was found in it. In the other rows the answer is empty.
TEST(SoundDriverChoice, SkipsThePulseProbeOnlyWithNoServerToFind) {
    const std::vector<std::string> sdl = {"pulseaudio", "alsa", "sndio", "pipewire", "dsp", "disk", "dummy"};
    struct Case {
        const char* user;
        const char* server;
        const char* runtime;
        bool socket;
        const char* list;
    } cases[] = {
        {nullptr, nullptr, "/run/user/1000", false, "alsa,sndio,pipewire,dsp"},
        {"", "", "/run/user/1000", false, "alsa,sndio,pipewire,dsp"},
        {nullptr, nullptr, "/run/user/1000", true, ""},      // a desktop's server
        {"dummy", nullptr, "/run/user/1000", false, ""},     // the user's choice
        {nullptr, "tcp:host", "/run/user/1000", false, ""},  // a server named
        {nullptr, nullptr, nullptr, false, ""},              // the client looks elsewhere
        {nullptr, nullptr, "", false, ""},
    };
    for (const Case& c : cases) {
        AudioEnvironment env;
        env.userDrivers = c.user;
        env.pulseServer = c.server;
        env.runtimeDir = c.runtime;
        env.pulseSocket = c.socket;
        // A dash stands for a null pointer in the failure text, which tells it from an empty
        // string.
        EXPECT_EQ(AudioDriverList(env, sdl), c.list) << (c.user ? c.user : "-") << " " << (c.server ? c.server : "-")
                                                     << " " << (c.runtime ? c.runtime : "-") << " " << c.socket;
    }
    AudioEnvironment bare;
    bare.runtimeDir = "/run/user/1000";
    EXPECT_EQ(AudioDriverList(bare, {"alsa", "dummy"}), "");                // no pulse to skip
    EXPECT_EQ(AudioDriverList(bare, {"pulseaudio", "disk", "dummy"}), "");  // nothing else to try
}

TEST(SoundDriverChoice, FindsAServerSocketInTheRuntimeFolder) {
    // A system-wide socket could make pulseSocket true whatever the runtime folder holds, and the
    // two false expectations below would then fail.
    if (access("/run/pulse/native", F_OK) == 0 || access("/var/run/pulse/native", F_OK) == 0)
        GTEST_SKIP() << "a system-wide server answers here";
    const std::string dir = ::testing::TempDir() + "driver_choice_" + std::to_string(getpid());
    const std::string pulse = dir + "/pulse";
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(pulse.c_str(), 0700), 0);
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    // Copied because setenv may invalidate the pointer from getenv. Afterwards saved is only
    // tested for null, which tells an unset variable from an empty one.
    const std::string keep = saved ? saved : "";
    setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    EXPECT_FALSE(host::sound::detail::ReadAudioEnvironment().pulseSocket);

    // A plain file of that name is no server.
    const std::string native = pulse + "/native";
    {
        std::FILE* f = std::fopen(native.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    }
    EXPECT_FALSE(host::sound::detail::ReadAudioEnvironment().pulseSocket);
    unlink(native.c_str());

    // Binding creates the socket file. Nothing calls listen, so a connection would be refused, and
    // the true answer below has to come from the file's type.
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // Strictly less, because the copy below also takes the terminating zero.
    ASSERT_LT(native.size(), sizeof addr.sun_path);
    std::memcpy(addr.sun_path, native.c_str(), native.size() + 1);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    EXPECT_TRUE(host::sound::detail::ReadAudioEnvironment().pulseSocket);

    // Closing a bound socket leaves its file behind, and rmdir removes only empty folders, so the
    // order is file, inner folder, outer folder.
    close(fd);
    unlink(native.c_str());
    rmdir(pulse.c_str());
    rmdir(dir.c_str());
    if (saved)
        setenv("XDG_RUNTIME_DIR", keep.c_str(), 1);
    else
        unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
