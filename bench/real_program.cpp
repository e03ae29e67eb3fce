// What a player gets from the real program: starts the demo game's `orvanto`
// under an Xvfb of its own, waits for its first frame and then for the page to
// come to rest, and reads from /proc what an unchanging page costs: the CPU
// share of one core (all threads), the resident high-water mark, the thread
// count, and the time from exec to the first presented frame (told through
// ORVANTO_FIRST_FRAME_FD). Each run gets HOME and the XDG folders in a fresh
// temporary folder, so nothing of the user's is read or written.
//
//   bench_real_program [game folder] [runs] [settle seconds]
//
// The game folder defaults to demo-game/ beside the bench/ folder of this
// build (an empty argument too); runs to 5; the settling time after the
// first frame to 26 s, when the demo's story waits on its first page. Needs Xvfb on the PATH. The rest
// of the environment reaches the program, so ORVANTO_RASTER_THREADS=1 in front
// measures it without raster workers.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kDefaultRuns = 5;
// The demo plays its stage and starts its sounds before the story's first
// page waits for the player.
constexpr double kDefaultSettleSeconds = 26.0;
constexpr double kMeasureSeconds = 20.0;
constexpr int kFirstFrameTimeoutMs = 30000;
constexpr double kGoalCpuPercent = 0.5;
constexpr double kGoalResidentMb = 40.0;
constexpr double kGoalFirstFrameMs = 100.0;

double Now() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

void SleepSeconds(double s) {
    timespec ts{time_t(s), long((s - double(time_t(s))) * 1e9)};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {}
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Run time of every live thread, in seconds, from the scheduler's nanosecond
// count (the first field of each task's schedstat), and how often they were
// put on a processor (its third field: for threads that mostly sleep, their
// wakeups); negative when the process is gone. utime and stime step in whole
// clock ticks, which at this load are a tenth of the figure itself. A thread
// that ends between the two readings takes its time with it, which an idle
// page does not do.
double CpuSeconds(pid_t pid, double* slices = nullptr) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code ec;
    fs::directory_iterator it(tasks, ec);
    if (ec) return -1;
    unsigned long long ns = 0, runs = 0;
    int seen = 0;
    for (const fs::directory_entry& task : it) {
        std::istringstream sched(ReadFile(task.path().string() + "/schedstat"));
        unsigned long long onCpu = 0, waited = 0, timeslices = 0;
        if (!(sched >> onCpu >> waited >> timeslices)) continue;
        ns += onCpu;
        runs += timeslices;
        ++seen;
    }
    if (!seen) return -1;
    if (slices) *slices = double(runs);
    return double(ns) * 1e-9;
}

// A "Name:   value" field of /proc/<pid>/status as a number; -1 when missing.
long StatusField(pid_t pid, const char* name) {
    std::istringstream status(ReadFile("/proc/" + std::to_string(pid) + "/status"));
    std::string line;
    size_t n = std::strlen(name);
    while (std::getline(status, line))
        if (line.compare(0, n, name) == 0 && line.size() > n && line[n] == ':')
            return std::strtol(line.c_str() + n + 1, nullptr, 10);
    return -1;
}

// OpenGL and the libraries only a GL stack brings, as mapped into the process.
std::vector<std::string> MappedGlLibraries(pid_t pid) {
    static const char* const kNames[] = {"libGL",   "libEGL",  "libGLX",    "libGLdispatch",
                                         "libLLVM", "_dri.so", "libgallium"};
    std::istringstream maps(ReadFile("/proc/" + std::to_string(pid) + "/maps"));
    std::vector<std::string> found;
    std::string line;
    while (std::getline(maps, line)) {
        size_t slash = line.rfind('/');
        if (slash == std::string::npos) continue;
        std::string file = line.substr(slash + 1);
        for (const char* k : kNames)
            if (file.find(k) != std::string::npos && std::find(found.begin(), found.end(), file) == found.end())
                found.push_back(file);
    }
    return found;
}

void RemoveTree(const std::string& path) {
    std::error_code ec;
    fs::remove_all(path, ec);
}

// Starts Xvfb on a display number it picks itself; 0 when it did not come up.
pid_t StartXvfb(std::string* display) {
    int fds[2];
    if (pipe(fds) != 0) return 0;
    pid_t pid = fork();
    if (pid < 0) return 0;
    if (pid == 0) {
        close(fds[0]);
        int devnull = open("/dev/null", O_RDWR);
        if (devnull >= 0) {
            dup2(devnull, 1);
            dup2(devnull, 2);
        }
        std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c;
    pollfd p{fds[0], POLLIN, 0};
    while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        return 0;
    }
    *display = ":" + number;
    return pid;
}

struct Run {
    bool ok = false;
    double firstFrameMs = 0, cpuPercent = 0, residentMb = 0, wakeupsPerSecond = 0;
    long threads = 0;
    std::vector<std::string> glLibraries;
};

Run RunOnce(const std::string& program, const std::string& display, double settleSeconds) {
    Run run;
    char tmpl[] = "/tmp/orvanto-real-program-XXXXXX";
    if (!mkdtemp(tmpl)) return run;
    const std::string home = tmpl;
    std::error_code ec;
    for (const char* sub : {"config", "data", "cache", "state", "documents", "runtime"})
        fs::create_directories(home + "/" + sub, ec);
    chmod((home + "/runtime").c_str(), 0700);
    const std::string log = home + "/output.txt";

    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        RemoveTree(home);
        return run;
    }
    const double start = Now();
    pid_t pid = fork();
    if (pid == 0) {
        setenv("DISPLAY", display.c_str(), 1);
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
        setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (home + "/cache").c_str(), 1);
        setenv("XDG_STATE_HOME", (home + "/state").c_str(), 1);
        setenv("XDG_DOCUMENTS_DIR", (home + "/documents").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (home + "/runtime").c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        // The write end alone goes to the program.
        int fd = dup(fds[1]);
        if (fd < 0) _exit(127);
        setenv("ORVANTO_FIRST_FRAME_FD", std::to_string(fd).c_str(), 1);
        int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out >= 0) {
            dup2(out, 1);
            dup2(out, 2);
        }
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        RemoveTree(home);
        return run;
    }

    char line[64];
    pollfd p{fds[0], POLLIN, 0};
    bool framed = poll(&p, 1, kFirstFrameTimeoutMs) > 0 && read(fds[0], line, sizeof line) > 0;
    run.firstFrameMs = (Now() - start) * 1000.0;
    close(fds[0]);
    if (framed) {
        SleepSeconds(settleSeconds);
        double slices0 = 0, slices1 = 0;
        const double wall0 = Now(), cpu0 = CpuSeconds(pid, &slices0);
        SleepSeconds(kMeasureSeconds);
        const double wall1 = Now(), cpu1 = CpuSeconds(pid, &slices1);
        const long hwmKb = StatusField(pid, "VmHWM");
        run.threads = StatusField(pid, "Threads");
        run.glLibraries = MappedGlLibraries(pid);
        if (cpu0 >= 0 && cpu1 >= 0 && hwmKb > 0) {
            run.ok = true;
            run.cpuPercent = 100.0 * (cpu1 - cpu0) / (wall1 - wall0);
            run.wakeupsPerSecond = (slices1 - slices0) / (wall1 - wall0);
            run.residentMb = double(hwmKb) / 1024.0;
        }
    }
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!run.ok) {
        std::fprintf(stderr, "run failed (%s); the program said:\n%s\n", framed ? "gone" : "no first frame",
                     ReadFile(log).c_str());
    }
    RemoveTree(home);
    return run;
}

struct Spread {
    double median, low, high;
};

Spread SpreadOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    double median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    return {median, v.front(), v.back()};
}

void PrintFigure(const char* what, const std::vector<double>& values, const char* unit, int decimals, double goal) {
    Spread s = SpreadOf(values);
    if (goal > 0)
        std::printf("  %-22s %8.*f %-3s (range %.*f to %.*f; goal < %.*f %s): %s\n", what, decimals, s.median, unit,
                    decimals, s.low, decimals, s.high, decimals, goal, unit, s.median < goal ? "ok" : "OVER");
    else
        std::printf("  %-22s %8.*f %-3s (range %.*f to %.*f)\n", what, decimals, s.median, unit, decimals, s.low,
                    decimals, s.high);
}

std::string DefaultGameFolder() {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return "demo-game";
    return (self.parent_path().parent_path() / "demo-game").string();
}

}  // namespace

int main(int argc, char** argv) {
    const std::string folder = argc > 1 && argv[1][0] ? argv[1] : DefaultGameFolder();
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : kDefaultRuns;
    const double settleSeconds = argc > 3 ? std::max(0.0, std::atof(argv[3])) : kDefaultSettleSeconds;
    const std::string program = folder + "/orvanto";
    if (access(program.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "no program at %s (build the release first)\n", program.c_str());
        return 1;
    }
    signal(SIGPIPE, SIG_IGN);
    std::string display;
    pid_t xvfb = StartXvfb(&display);
    if (!xvfb) {
        std::fprintf(stderr, "Xvfb did not start (is it installed?)\n");
        return 1;
    }

    std::printf("real program %s on Xvfb %s, %d runs: settle %.0f s after the first frame, then %.0f s measured\n",
                program.c_str(), display.c_str(), runs, settleSeconds, kMeasureSeconds);
    std::vector<double> firstFrame, cpu, resident, threads, wakeups;
    std::vector<std::string> gl;
    for (int i = 0; i < runs; ++i) {
        Run r = RunOnce(program, display, settleSeconds);
        if (!r.ok) continue;
        std::printf("  run %d: first frame %.1f ms, %.3f %% of a core, %.1f MB resident, %ld threads\n", i + 1,
                    r.firstFrameMs, r.cpuPercent, r.residentMb, r.threads);
        std::fflush(stdout);
        firstFrame.push_back(r.firstFrameMs);
        cpu.push_back(r.cpuPercent);
        resident.push_back(r.residentMb);
        threads.push_back(double(r.threads));
        wakeups.push_back(r.wakeupsPerSecond);
        for (const std::string& g : r.glLibraries)
            if (std::find(gl.begin(), gl.end(), g) == gl.end()) gl.push_back(g);
    }
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
    if (firstFrame.empty()) {
        std::fprintf(stderr, "no run succeeded\n");
        return 1;
    }

    std::printf("medians of %zu runs:\n", firstFrame.size());
    PrintFigure("idle CPU", cpu, "%", 3, kGoalCpuPercent);
    PrintFigure("resident (VmHWM)", resident, "MB", 1, kGoalResidentMb);
    PrintFigure("first frame", firstFrame, "ms", 1, kGoalFirstFrameMs);
    PrintFigure("threads", threads, "", 0, 0);
    PrintFigure("wakeups a second", wakeups, "", 1, 0);
    std::string list;
    for (const std::string& g : gl) list += (list.empty() ? "" : ", ") + g;
    std::printf("  GL libraries mapped:   %s\n", list.empty() ? "none" : list.c_str());
    return 0;
}
