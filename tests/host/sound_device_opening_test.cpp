// The device opening on a thread of its own: handed over once finished, the
// thread gone with the open, a failed open handing over nothing, and an open
// still under way when its owner goes. Built once more under ThreadSanitizer.
#include <gtest/gtest.h>

#include <dirent.h>

#include <chrono>
#include <thread>

#include "host/sound/device_opening.h"
#include "host/sound/headless.h"
#include "host/sys/backend.h"

namespace {

using host::sound::DeviceOpening;
namespace headless = host::sound::headless;

int ThreadCount() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/task")) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') ++n;
        closedir(d);
    }
    return n;
}

class SoundDeviceOpeningTest : public ::testing::Test {
protected:
    void SetUp() override { host::UseHeadless(); }
    void TearDown() override { host::UseHeadless(); }
};

TEST_F(SoundDeviceOpeningTest, HandsTheDeviceOverOnceTheOpenFinished) {
    // A sanitizer's runtime starts a thread of its own with the first one made.
    std::thread([] {}).join();
    const int before = ThreadCount();
    headless::HoldDeviceOpen(true);
    DeviceOpening opening;
    ASSERT_TRUE(opening.Start());
    EXPECT_FALSE(opening.Start());  // one at a time
    EXPECT_TRUE(opening.Pending());
    EXPECT_FALSE(opening.Wait(20));
    EXPECT_EQ(nullptr, opening.Take());
    EXPECT_TRUE(opening.Pending());
    headless::HoldDeviceOpen(false);
    ASSERT_TRUE(opening.Wait(10000));
    auto device = opening.Take();
    ASSERT_NE(nullptr, device);
    EXPECT_FALSE(opening.Pending());
    EXPECT_EQ(nullptr, opening.Take());  // handed over once
    // No thread is left behind by the open.
    EXPECT_EQ(before, ThreadCount());
    // A finished opening starts again.
    ASSERT_TRUE(opening.Start());
    ASSERT_TRUE(opening.Wait(10000));
    EXPECT_NE(nullptr, opening.Take());
}

TEST_F(SoundDeviceOpeningTest, AFailedOpenHandsOverNothing) {
    headless::FailDeviceOpen(true);
    DeviceOpening opening;
    ASSERT_TRUE(opening.Start());
    ASSERT_TRUE(opening.Wait(10000));
    EXPECT_TRUE(opening.Pending());
    EXPECT_EQ(nullptr, opening.Take());
    EXPECT_FALSE(opening.Pending());
}

TEST_F(SoundDeviceOpeningTest, GoingAwayWaitsForAnOpenUnderWay) {
    headless::HoldDeviceOpen(true);
    auto opening = std::make_unique<DeviceOpening>();
    ASSERT_TRUE(opening->Start());
    std::thread release([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        headless::HoldDeviceOpen(false);
    });
    // The open finishes into an object still there, and its device is closed.
    opening.reset();
    release.join();
}

}  // namespace
