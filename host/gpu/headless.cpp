/*
 * Keeps one process-wide set of faults and a few counters for the software 3D device. The headless
 * functions set faults under a mutex, and the detail functions look them up or use them up under
 * the same mutex. A plain fault holds until it is set again, while a counted one wears off as it
 * is taken. The counts of live objects and presents are atomics outside that mutex. A reset puts
 * every fault back to its default and zeroes the present count.
 */
#include "host/gpu/headless.h"

#include <atomic>
#include <mutex>

#include "host/gpu/detail/fault_state.h"
#include "host/gpu/detail/raster_workers.h"
#include "host/sys/backend.h"

namespace host::gpu {
namespace {

constexpr u32 kDefaultMaxTexture = 4096;
constexpr int kDeviceTypes = 4;  // indexed by DeviceType's value

// One rule: it matches when the type is equal and all of bits are set in the requested behaviour.
struct CreateFault {
    DeviceType type;
    u32 bits;
    Result error;
};

// Default member values mean that nothing fails, so assigning a fresh Faults disarms everything at
// once. A new switch added here is then covered by the reset without further code.
struct Faults {
    bool failDriver = false;
    Result caps[kDeviceTypes] = {};
    CreateFault create[headless::kMaxCreateFaults] = {};
    int createCount = 0;
    Result displayMode = RESULT_OK;
    u32 maxTexture = 0;
    int presentsUntilLoss = 0;
    int lostChecks = 0;
    int resetFailures = 0;
    Result resetError = RESULT_OK;
    int resourceFailures = 0;
    int lockFailures = 0;
    int beginSceneFailures = 0;
    int targetSetFailures = 0;
    int depthSetFailures = 0;
    int viewportSetFailures = 0;
};

// A function-local static is built on first use, so the mutex and the state exist even if another
// file's static initialiser calls in before this file's own have run.
std::mutex& Lock() {
    static std::mutex m;
    return m;
}
Faults& State() {
    static Faults f;
    return f;
}
std::atomic<int> g_surfaces{0}, g_devices{0}, g_presents{0};

// A value outside the table falls back to slot 0 rather than indexing past the end, so it shares
// that slot's fault.
int TypeIndex(DeviceType t) {
    u32 v = static_cast<u32>(t);
    return v < u32(kDeviceTypes) ? int(v) : 0;
}

// The caller must hold Lock(), since the test and the decrement are separate steps. A counter of 2
// gives true, true, then false from there on; zero and negative counts never fire.
bool TakeOne(int* counter) {
    if (*counter <= 0) return false;
    --*counter;
    return true;
}

// The surface and device counts are left alone: objects still alive lower them when they go, which
// would take a zeroed count below zero.
void ResetHeadlessState() {
    std::lock_guard<std::mutex> lock(Lock());
    State() = Faults{};
    g_presents = 0;
}

// The comma expression exists only to run the registration during static initialisation; the bool
// itself carries no information.
const bool g_registered = (RegisterHeadlessReset(&ResetHeadlessState), true);

}  // namespace

namespace headless {

void FailDriverCreation(bool fail) {
    std::lock_guard<std::mutex> lock(Lock());
    State().failDriver = fail;
}

void FailCaps(DeviceType type, Result error) {
    std::lock_guard<std::mutex> lock(Lock());
    State().caps[TypeIndex(type)] = error;
}

// Rules are appended and cannot be taken back one by one; only the reset clears them. Once
// kMaxCreateFaults are stored, further ones are dropped silently.
void FailCreateDevice(DeviceType type, u32 behaviourBits, Result error) {
    std::lock_guard<std::mutex> lock(Lock());
    Faults& f = State();
    if (f.createCount < kMaxCreateFaults) f.create[f.createCount++] = {type, behaviourBits, error};
}

void FailDisplayMode(Result error) {
    std::lock_guard<std::mutex> lock(Lock());
    State().displayMode = error;
}

void SetMaxTextureSize(u32 size) {
    std::lock_guard<std::mutex> lock(Lock());
    State().maxTexture = size;
}

void LoseDeviceOnPresent(int n) {
    std::lock_guard<std::mutex> lock(Lock());
    State().presentsUntilLoss = n;
}

void SetLostChecks(int count) {
    std::lock_guard<std::mutex> lock(Lock());
    State().lostChecks = count;
}

// The count and the error are set under one lock, so a reset on another thread cannot pair a new
// count with an old error.
void FailResets(int count, Result error) {
    std::lock_guard<std::mutex> lock(Lock());
    State().resetFailures = count;
    State().resetError = error;
}

void FailResourceCreation(int count) {
    std::lock_guard<std::mutex> lock(Lock());
    State().resourceFailures = count;
}

void FailLocks(int count) {
    std::lock_guard<std::mutex> lock(Lock());
    State().lockFailures = count;
}

void FailBeginScene(int count) {
    std::lock_guard<std::mutex> lock(Lock());
    State().beginSceneFailures = count;
}

void FailRenderTargetSets(int count) {
    std::lock_guard<std::mutex> lock(Lock());
    State().targetSetFailures = count;
}

void FailDepthSurfaceSets(int count) {
    std::lock_guard<std::mutex> lock(Lock());
    State().depthSetFailures = count;
}

void FailViewportSets(int count) {
    std::lock_guard<std::mutex> lock(Lock());
    State().viewportSetFailures = count;
}

// These reads take no lock, so values fetched one after another need not belong to the same
// moment.
int LiveSurfaces() { return g_surfaces.load(); }
int LiveDevices() { return g_devices.load(); }
int PresentCount() { return g_presents.load(); }

// The thread count lives with the raster workers and not in Faults, which is why the reset leaves
// it as it is.
void SetRasterThreads(int threads) { raster::SetRasterThreads(threads); }
int RasterThreads() { return raster::RasterThreads(); }

}  // namespace headless

namespace detail {

bool DriverCreationFails() {
    std::lock_guard<std::mutex> lock(Lock());
    return State().failDriver;
}

Result CapsFailure(DeviceType type) {
    std::lock_guard<std::mutex> lock(Lock());
    return State().caps[TypeIndex(type)];
}

// The first matching rule decides, so a later RESULT_OK rule does not cancel an earlier failure.
// With bits 0x6, behaviour 0x7 matches and 0x2 does not; bits 0 match any behaviour.
Result CreateDeviceFailure(DeviceType type, u32 behaviour) {
    std::lock_guard<std::mutex> lock(Lock());
    const Faults& f = State();
    for (int i = 0; i < f.createCount; ++i)
        if (f.create[i].type == type && (behaviour & f.create[i].bits) == f.create[i].bits) return f.create[i].error;
    return RESULT_OK;
}

Result DisplayModeFailure() {
    std::lock_guard<std::mutex> lock(Lock());
    return State().displayMode;
}

// Zero stands for "not overridden", so a limit of zero cannot be simulated.
u32 MaxTextureSize() {
    std::lock_guard<std::mutex> lock(Lock());
    return State().maxTexture ? State().maxTexture : kDefaultMaxTexture;
}

// Unlike TakeOne, this fires once at the end of the count. Set to 3, two presents pass (3 to 2, 2
// to 1), the third reaches 0 and is lost, and later ones pass again.
bool TakePresentLoss() {
    std::lock_guard<std::mutex> lock(Lock());
    Faults& f = State();
    if (f.presentsUntilLoss <= 0) return false;
    return --f.presentsUntilLoss == 0;
}

// Only reads the number; nothing is used up here, so the countdown after a loss has to be kept by
// the caller.
int LostChecks() {
    std::lock_guard<std::mutex> lock(Lock());
    return State().lostChecks;
}

// resetError stays stored after the count runs out, but is no longer returned.
Result TakeResetFailure() {
    std::lock_guard<std::mutex> lock(Lock());
    Faults& f = State();
    return TakeOne(&f.resetFailures) ? f.resetError : RESULT_OK;
}

bool TakeResourceFailure() {
    std::lock_guard<std::mutex> lock(Lock());
    return TakeOne(&State().resourceFailures);
}

bool TakeLockFailure() {
    std::lock_guard<std::mutex> lock(Lock());
    return TakeOne(&State().lockFailures);
}

bool TakeBeginSceneFailure() {
    std::lock_guard<std::mutex> lock(Lock());
    return TakeOne(&State().beginSceneFailures);
}

bool TakeRenderTargetSetFailure() {
    std::lock_guard<std::mutex> lock(Lock());
    return TakeOne(&State().targetSetFailures);
}

bool TakeDepthSurfaceSetFailure() {
    std::lock_guard<std::mutex> lock(Lock());
    return TakeOne(&State().depthSetFailures);
}

bool TakeViewportSetFailure() {
    std::lock_guard<std::mutex> lock(Lock());
    return TakeOne(&State().viewportSetFailures);
}

// Callers pass +1 when an object is made and -1 when it is destroyed.
void CountSurface(int delta) { g_surfaces += delta; }
void CountDevice(int delta) { g_devices += delta; }
void CountPresent() { ++g_presents; }

}  // namespace detail
}  // namespace host::gpu
