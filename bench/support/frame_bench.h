// What the frame benchmarks share: their test pictures, the timing of warm and
// cold frames (medians of interleaved runs with their ranges), the comparison
// of two frames and pinning to one core.
#pragma once
#include <chrono>
#include <functional>
#include <vector>

#include "host/sys/types.h"
#include "host/window/window.h"

namespace bench {

constexpr int kRuns = 11;
constexpr int kWarmFrames = 20;                   // per run
constexpr int kColdFrames = 10;                   // per run, each after a flush
constexpr size_t kFlushBytes = size_t(96) << 20;  // well past the last-level cache

struct Picture {
    u32 w, h;  // image size; the texture is the next powers of two, as the engine makes it
    std::vector<u32> pixels;
};

// What the engine's picture loader puts beyond the image in the texture:
// clear for pictures with alpha, opaque white for the others.
u32 Padding(const Picture& p);
u32 NextPow2(u32 v);
bool IsOpaque(const Picture& p);
// A figure: opaque inside an ellipse, a soft edge 6 pixels wide, clear outside.
Picture Character(u32 seed, u32 w = 400, u32 h = 600);
// The picture with premultiplied colour, as pixman and its users keep them.
std::vector<u32> Premultiplied(const Picture& p);

// A headless window of the screen's size for a device to draw into; null when
// none could be made.
host::window::WindowHandle OpenBenchWindow(int width, int height);

struct Figure {
    double median = 0, low = 0, high = 0;  // ms per frame
};

Figure Summary(std::vector<double> v);

using Clock = std::chrono::steady_clock;
double Ms(Clock::time_point a, Clock::time_point b);

// Touches every line of a buffer larger than the caches, so that the next
// frame finds none of its pictures there.
void FlushCaches();
// The mean time of one frame over a run of warm or cold frames.
double RunOnce(const std::function<void()>& frame, bool cold);
// Figures of each, their runs interleaved so that all meet the same machine
// load; an empty function gives zeros.
std::vector<Figure> TimeAll(const std::vector<std::function<void()>>& frames, bool cold);

// Largest difference of any channel but alpha between two frames; 256 when
// their sizes differ.
int FrameDifference(const std::vector<u32>& a, const std::vector<u32>& b);

void PrintFigure(const char* side, const Figure& f);
// The rest of the program runs on the core it started on.
void PinToOneCore();

}  // namespace bench
