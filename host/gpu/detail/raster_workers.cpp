#include "host/gpu/detail/raster_workers.h"

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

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

// Workers live for the whole program; a job hands out band indices.
class Pool {
public:
    Pool() {
        for (int i = 0; i < kMaxRasterThreads - 1; ++i) workers_[i] = std::thread([this] { Loop(); });
    }
    ~Pool() {
        {
            std::lock_guard<std::mutex> lock(m_);
            quit_ = true;
        }
        wake_.notify_all();
        for (auto& w : workers_) w.join();
    }

    void Run(i32 y0, i32 y1, int bands, BandFn fn, void* ctx) {
        std::lock_guard<std::mutex> one(run_);  // one split draw at a time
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
            published_.store(job_, std::memory_order_release);
        }
        wake_.notify_all();
        Work();
        std::unique_lock<std::mutex> lock(m_);
        finished_.wait(lock, [this] { return done_ == bands_; });
        fn_ = nullptr;
    }

private:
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

    void Loop() {
        unsigned seen = 0;
        for (;;) {
            // Draws of a frame come close together: look for the next one a
            // little while before sleeping, as waking costs more than a band.
            for (int spin = 0; spin < kSpins && published_.load(std::memory_order_acquire) == seen; ++spin)
                std::this_thread::yield();
            {
                std::unique_lock<std::mutex> lock(m_);
                wake_.wait(lock, [&] { return quit_ || job_ != seen; });
                if (quit_) return;
                seen = job_;
            }
            Work();
        }
    }

    std::thread workers_[kMaxRasterThreads - 1];
    std::mutex run_, m_;
    std::condition_variable wake_, finished_;
    BandFn fn_ = nullptr;
    void* ctx_ = nullptr;
    i32 y0_ = 0, y1_ = 0;
    int bands_ = 0, next_ = 0, done_ = 0;
    unsigned job_ = 0;
    std::atomic<unsigned> published_{0};
    static constexpr int kSpins = 2000;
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

}  // namespace host::gpu::raster
