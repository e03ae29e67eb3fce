// The raster worker pool: bands cover every row once, workers start with the
// first large draw, sleep between jobs, and are gone after an idle while or
// when a device goes.
#include "host/gpu/detail/raster_workers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "host/gpu/headless.h"
#include "host/sys/backend.h"
#include "tests/support/gpu_setup.h"

using namespace host::gpu;

namespace {

class RasterWorkersTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::UseHeadless();
        raster::StopWorkers();
    }
    void TearDown() override { raster::SetRasterThreads(0); }

    // A draw large enough to be split: every row counted once.
    static std::vector<int> LargeJob() {
        constexpr i32 kRows = 600;
        std::vector<std::atomic<int>> rows(kRows);
        raster::ForRows(0, kRows, raster::kBandMinPixels * 4, [&](i32 a, i32 b) {
            for (i32 y = a; y < b; ++y) ++rows[size_t(y)];
        });
        std::vector<int> out;
        for (auto& r : rows) out.push_back(r.load());
        return out;
    }

    static bool WaitForNoWorkers(std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (headless::LiveRasterWorkers() > 0) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }
};

TEST_F(RasterWorkersTest, WorkersStartForALargeDrawAndEndWhenIdle) {
    raster::SetRasterThreads(raster::kMaxRasterThreads);
    EXPECT_EQ(0, headless::LiveRasterWorkers());
    EXPECT_EQ(std::vector<int>(600, 1), LargeJob());
    EXPECT_EQ(raster::kMaxRasterThreads - 1, headless::LiveRasterWorkers());
    // Sleeping workers are still there for the next draw of the frame.
    EXPECT_EQ(std::vector<int>(600, 1), LargeJob());
    EXPECT_TRUE(WaitForNoWorkers(std::chrono::seconds(5)));
    // And they come back for the next one.
    EXPECT_EQ(std::vector<int>(600, 1), LargeJob());
    EXPECT_GT(headless::LiveRasterWorkers(), 0);
}

TEST_F(RasterWorkersTest, NoWorkersForOneThreadOrSmallDraws) {
    raster::SetRasterThreads(1);
    EXPECT_EQ(std::vector<int>(600, 1), LargeJob());
    EXPECT_EQ(0, headless::LiveRasterWorkers());
    raster::SetRasterThreads(raster::kMaxRasterThreads);
    int calls = 0;
    raster::ForRows(0, 100, raster::kBandMinPixels - 1, [&](i32 a, i32 b) {
        ++calls;
        EXPECT_EQ(0, a);
        EXPECT_EQ(100, b);
    });
    EXPECT_EQ(1, calls);
    EXPECT_EQ(0, headless::LiveRasterWorkers());
}

TEST_F(RasterWorkersTest, ReleasingADeviceEndsTheWorkersAtOnce) {
    raster::SetRasterThreads(raster::kMaxRasterThreads);
    DevicePtr device = testsupport::MakeGpuDevice(16, 16);
    ASSERT_TRUE(device);
    LargeJob();
    EXPECT_GT(headless::LiveRasterWorkers(), 0);
    device.reset();
    EXPECT_EQ(0, headless::LiveRasterWorkers());
}

}  // namespace
