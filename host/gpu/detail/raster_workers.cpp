#include "host/gpu/detail/raster_workers.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "host/gpu/headless.h"

namespace host::gpu::raster {
namespace {

int DefaultThreads() {
    if (const char* env = std::getenv("ORVANTO_RASTER_THREADS")) {
        int n = std::atoi(env);
        if (n >= 1) return n < kMaxRasterThreads ? n : kMaxRasterThreads;
    }
    unsigned hw = std::thread::hardware_concurrency();
    int n = hw ? int(hw) : 1;
    return n < kMaxRasterThreads ? n : kMaxRasterThreads;
}

std::atomic<int> g_threads{0};

// A worker that has had no band for this long ends; the next large draw
// starts it again. Frames come every few tens of milliseconds, so a page
// that is being drawn keeps its workers and an idle one has none.
constexpr auto kIdleStop = std::chrono::milliseconds(250);

// Workers are started by the first draw that needs them and sleep on a
// condition variable between jobs; a job hands out band indices.
class Pool {
public:
    ~Pool() { Stop(); }

    void Run(i32 y0, i32 y1, int bands, BandFn fn, void* ctx) {
        std::lock_guard<std::mutex> one(run_);  // one split draw at a time
        Start(bands - 1);
        {
            std::lock_guard<std::mutex> lock(m_);
            fn_ = fn;
            ctx_ = ctx;
            y0_ = y0;
            y1_ = y1;
            bands_ = bands;
            next_ = 0;
            done_ = 0;
            ++job_;
        }
        wake_.notify_all();
        Work();
        std::unique_lock<std::mutex> lock(m_);
        finished_.wait(lock, [this] { return done_ == bands_; });
        fn_ = nullptr;
    }

    // Ends every worker and waits for them.
    void Stop() {
        std::lock_guard<std::mutex> one(run_);
        {
            std::lock_guard<std::mutex> lock(m_);
            quit_ = true;
        }
        wake_.notify_all();
        for (auto& w : workers_)
            if (w.joinable()) w.join();
        std::lock_guard<std::mutex> lock(m_);
        quit_ = false;
    }

    int Live() const { return live_.load(); }

private:
    // At least `count` workers running; those that ended idle are reaped first.
    void Start(int count) {
        for (int i = 0; i < count && i < kMaxRasterThreads - 1; ++i) {
            {
                std::lock_guard<std::mutex> lock(m_);
                if (running_[i]) continue;
                running_[i] = true;
            }
            if (workers_[i].joinable()) workers_[i].join();
            ++live_;
            workers_[i] = std::thread([this, i] { Loop(i); });
        }
    }

    // Takes bands of the current job until none is left.
    void Work() {
        for (;;) {
            int b;
            BandFn fn;
            void* ctx;
            i32 a, e;
            {
                std::lock_guard<std::mutex> lock(m_);
                if (!fn_ || next_ >= bands_) return;
                b = next_++;
                fn = fn_;
                ctx = ctx_;
                i64 rows = i64(y1_) - y0_;
                a = y0_ + i32(rows * b / bands_);
                e = y0_ + i32(rows * (b + 1) / bands_);
            }
            fn(ctx, a, e);
            std::lock_guard<std::mutex> lock(m_);
            if (++done_ == bands_) finished_.notify_one();
        }
    }

    void Loop(int slot) {
        // A new worker joins the job it was started for.
        unsigned seen = 0;
        std::unique_lock<std::mutex> lock(m_);
        for (;;) {
            const bool woken = wake_.wait_for(lock, kIdleStop, [&] { return quit_ || job_ != seen; });
            if (!woken || quit_) break;
            seen = job_;
            lock.unlock();
            Work();
            lock.lock();
        }
        running_[slot] = false;
        --live_;
    }

    std::thread workers_[kMaxRasterThreads - 1];
    bool running_[kMaxRasterThreads - 1] = {};
    std::atomic<int> live_{0};
    std::mutex run_, m_;
    std::condition_variable wake_, finished_;
    BandFn fn_ = nullptr;
    void* ctx_ = nullptr;
    i32 y0_ = 0, y1_ = 0;
    int bands_ = 0, next_ = 0, done_ = 0;
    unsigned job_ = 0;
    bool quit_ = false;
};

Pool& ThePool() {
    static Pool pool;
    return pool;
}

}  // namespace

int RasterThreads() {
    int n = g_threads.load(std::memory_order_relaxed);
    if (n) return n;
    static const int byDefault = DefaultThreads();
    return byDefault;
}

void SetRasterThreads(int threads) {
    if (threads > kMaxRasterThreads) threads = kMaxRasterThreads;
    g_threads.store(threads < 0 ? 0 : threads, std::memory_order_relaxed);
}

void RunBands(i32 y0, i32 y1, i64 pixels, BandFn fn, void* context) {
    int threads = RasterThreads();
    i32 rows = y1 - y0;
    if (threads <= 1 || pixels < kBandMinPixels || rows < 2) {
        fn(context, y0, y1);
        return;
    }
    int bands = threads < rows ? threads : rows;
    ThePool().Run(y0, y1, bands, fn, context);
}

void StopWorkers() { ThePool().Stop(); }

}  // namespace host::gpu::raster

namespace host::gpu::headless {

int LiveRasterWorkers() { return raster::ThePool().Live(); }

}  // namespace host::gpu::headless
