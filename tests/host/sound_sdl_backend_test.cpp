// The real backend on SDL's dummy audio driver (no sound card): its thread
// mixes the buffers; with no driver at all the device does not open.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "host/sound/device_opening.h"
#include "host/sound/headless.h"
#include "host/sound/sound.h"
#include "host/sys/backend.h"

namespace {

class SoundSdlBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::UseHeadless();
        host::sound::headless::Use(host::Backend::Real);
    }
    void TearDown() override {
        unsetenv("SDL_AUDIODRIVER");
        host::UseHeadless();
    }
};

TEST_F(SoundSdlBackendTest, MixesOnItsOwnThreadOnTheDummyDriver) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto device = host::sound::Device::Open();
    ASSERT_NE(nullptr, device);
    host::sound::BufferDesc desc;
    desc.bytes = 4410 * 4;  // 100 ms
    host::sys::Event stop(false, false);
    desc.flags |= host::sound::kCtrlPositionNotify;
    auto b = device->CreateBuffer(desc);
    ASSERT_NE(nullptr, b);
    host::sound::Notification n{host::sound::kNotifyStop, &stop};
    ASSERT_TRUE(b->SetNotifications(&n, 1));
    ASSERT_TRUE(b->Play(false));
    // The stop notification wakes the waiting thread when the sound ends.
    EXPECT_TRUE(stop.Wait(5000));
    EXPECT_EQ(0u, b->Status());
}

TEST_F(SoundSdlBackendTest, NoDriverMeansNoDevice) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_EQ(nullptr, host::sound::Device::Open());
    host::sound::DeviceOpening opening;
    ASSERT_TRUE(opening.Start());
    ASSERT_TRUE(opening.Wait(10000));
    EXPECT_EQ(nullptr, opening.Take());
}

// SDL's audio started on another thread than the one that uses the device.
TEST_F(SoundSdlBackendTest, ADeviceOpenedOnAThreadOfItsOwnPlays) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    host::sound::DeviceOpening opening;
    ASSERT_TRUE(opening.Start());
    ASSERT_TRUE(opening.Wait(10000));
    auto device = opening.Take();
    ASSERT_NE(nullptr, device);
    host::sound::BufferDesc desc;
    desc.bytes = 4410 * 4;
    desc.flags |= host::sound::kCtrlPositionNotify;
    auto b = device->CreateBuffer(desc);
    ASSERT_NE(nullptr, b);
    host::sys::Event stop(false, false);
    host::sound::Notification n{host::sound::kNotifyStop, &stop};
    ASSERT_TRUE(b->SetNotifications(&n, 1));
    ASSERT_TRUE(b->Play(false));
    EXPECT_TRUE(stop.Wait(5000));
}

}  // namespace
