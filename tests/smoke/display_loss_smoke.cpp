// Starts an X server of its own (Xvfb on a free display), runs a window of the
// real backend on it in a child process, kills the server and checks that the
// child ends within two seconds with a failing status and a line on stderr:
// once while the message loop runs, once while a message box waits.
// Exit code 0 when both ended so.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "host/sys/clock.h"
#include "host/window/message_box.h"
#include "host/window/window.h"

namespace hw = host::window;

namespace {

constexpr int kStartTimeoutMs = 10000;
constexpr int kEndTimeoutMs = 2000;

int Fail(const std::string& what) {
    std::fprintf(stderr, "display_loss_smoke: %s\n", what.c_str());
    return 1;
}

// Reads what is there until a newline or the timeout; false when nothing came.
bool ReadLine(int fd, int timeoutMs, std::string* line) {
    line->clear();
    const u32 start = host::sys::TimeMs();
    while (host::sys::TimeMs() - start < u32(timeoutMs)) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) continue;
        char c;
        if (read(fd, &c, 1) != 1) return !line->empty();
        if (c == '\n') return true;
        *line += c;
    }
    return false;
}

std::string ReadAll(int fd) {
    std::string out;
    fcntl(fd, F_SETFL, O_NONBLOCK);
    char buf[512];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) out.append(buf, size_t(n));
    return out;
}

struct Server {
    pid_t pid = -1;
    std::string display;
};

// Xvfb picks the display itself and tells its number through a pipe.
bool StartServer(Server* s) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    std::fflush(nullptr);  // a child must not write out the parent's buffered output
    s->pid = fork();
    if (s->pid == 0) {
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    const bool ok = s->pid > 0 && ReadLine(fds[0], kStartTimeoutMs, &number) && !number.empty();
    close(fds[0]);
    s->display = ":" + number;
    return ok;
}

// The child: a shown window with a frame, then the loop or a box that nobody answers.
[[noreturn]] void RunWindow(const std::string& display, bool box, int readyFd) {
    setenv("DISPLAY", display.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    setenv("SDL_VIDEODRIVER", "x11", 1);
    hw::WindowDesc desc;
    desc.className = "orvanto display loss";
    desc.title = "orvanto display loss";
    desc.style = hw::WS_POPUP;
    desc.outerWidth = 320;
    desc.outerHeight = 240;
    hw::WindowHandle w = hw::CreateWindow(desc);
    if (!w) _exit(90);
    hw::ShowWindow(w, hw::SW_SHOW);
    std::vector<u32> frame(320 * 240, 0xFF204060u);
    hw::PresentFrame(w, frame.data(), 320, 240, 320 * 4);
    if (write(readyFd, "ready\n", 6) != 6) _exit(91);
    if (box) {
        hw::MessageBox(w, "waiting", "display loss", hw::MB_OKCANCEL);
        _exit(92);  // a box that ends here ended without the display
    }
    for (;;) {
        hw::Message m;
        while (hw::PeekMessage(&m)) hw::DispatchMessage(m);
        hw::PresentFrame(w, frame.data(), 320, 240, 320 * 4);
        host::sys::SleepMs(5);
    }
}

int Check(bool box, const char* runDir) {
    const std::string what = box ? "with a box up" : "in the message loop";
    Server server;
    if (!StartServer(&server)) return Fail("Xvfb did not start " + what);
    int ready[2], err[2];
    if (pipe(ready) != 0 || pipe(err) != 0) return Fail("no pipes");
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        close(ready[0]);
        close(err[0]);
        dup2(err[1], STDERR_FILENO);
        setenv("XDG_RUNTIME_DIR", runDir, 1);
        RunWindow(server.display, box, ready[1]);
    }
    close(ready[1]);
    close(err[1]);
    std::string line;
    const bool started = ReadLine(ready[0], kStartTimeoutMs, &line) && line == "ready";
    close(ready[0]);
    if (started) host::sys::SleepMs(300);  // the box's loop or the main loop is running by now

    kill(server.pid, SIGTERM);
    waitpid(server.pid, nullptr, 0);
    int status = 0;
    bool ended = false;
    const u32 start = host::sys::TimeMs();
    while (!ended && host::sys::TimeMs() - start < u32(kEndTimeoutMs)) {
        ended = waitpid(child, &status, WNOHANG) == child;
        if (!ended) host::sys::SleepMs(20);
    }
    const u32 took = host::sys::TimeMs() - start;
    if (!ended) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    const std::string said = ReadAll(err[0]);
    close(err[0]);
    if (!started) return Fail("the window did not come up " + what + ": " + said);
    if (!ended) return Fail("still running two seconds after the X server went " + what);
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 0)
        return Fail("ended " + what + " with status " + std::to_string(status) + " instead of failing");
    if (said.find("display connection was lost") == std::string::npos)
        return Fail("said nothing about the display " + what + ": " + said);
    std::printf("display_loss_smoke: ended %s after %u ms with status %d\n", what.c_str(), took, WEXITSTATUS(status));
    return 0;
}

}  // namespace

int main() {
    char runDir[] = "/tmp/orvanto-display-loss-XXXXXX";
    if (!mkdtemp(runDir)) return Fail("no folder for the window locks");
    int failed = Check(false, runDir);
    failed |= Check(true, runDir);
    std::filesystem::remove_all(runDir);
    if (!failed) std::printf("display_loss_smoke: ok\n");
    return failed;
}
