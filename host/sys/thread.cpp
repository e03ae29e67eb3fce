/*
 * Builds threads, a recursive lock and events on pthreads and the standard library. Event::Set
 * raises a flag under the event's mutex, wakes threads in Wait and pokes each registered Waiter.
 * WaitAny registers one Waiter with all its events, tests them in index order, sleeps until poked
 * and unregisters before returning. Set locks the event and then the waiter, while WaitAny holds
 * one of these locks at a time, so the two cannot deadlock.
 */
#include "host/sys/thread.h"

#include <pthread.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace host::sys {
namespace {

std::atomic<u32> g_nextThreadId{1};

u32 NewThreadId() {
    u32 id;
    // When the counter wraps, 0 is skipped, since Id() returns it for a handle with no thread.
    do id = g_nextThreadId.fetch_add(1);
    while (id == 0);
    return id;
}

using Clock = std::chrono::steady_clock;

Clock::time_point Deadline(u32 timeoutMs) { return Clock::now() + std::chrono::milliseconds(timeoutMs); }

}  // namespace

// ---- threads

struct ThreadHandle::Impl {
    pthread_t thread{};
    bool started = false;
    u32 id = 0;
    ThreadProc proc = nullptr;
    void* param = nullptr;
    std::atomic<bool> running{false};

    static void* Entry(void* self) {
        Impl* impl = static_cast<Impl*>(self);
        impl->proc(impl->param);
        impl->running.store(false);
        return nullptr;
    }
};

ThreadHandle::ThreadHandle() : impl_(new Impl) {}

ThreadHandle::~ThreadHandle() { Join(); }

bool ThreadHandle::Start(ThreadProc proc, void* param) {
    if (!proc) return false;
    if (impl_->started) {
        if (impl_->running.load()) return false;
        Join();  // the last one ended but was never joined
    }
    impl_->proc = proc;
    impl_->param = param;
    // Set before the thread exists: a short proc could otherwise finish and store false, only for
    // a later true to overwrite it.
    impl_->running.store(true);
    if (pthread_create(&impl_->thread, nullptr, &Impl::Entry, impl_.get()) != 0) {
        impl_->running.store(false);
        return false;
    }
    impl_->started = true;
    impl_->id = NewThreadId();
    return true;
}

bool ThreadHandle::Join() {
    // A handle with nothing to join counts as joined.
    if (!impl_->started) return true;
    if (pthread_equal(impl_->thread, pthread_self())) return false;  // would wait for itself
    if (pthread_join(impl_->thread, nullptr) != 0) return false;
    impl_->started = false;
    impl_->id = 0;
    return true;
}

bool ThreadHandle::Running() const { return impl_->started && impl_->running.load(); }

u32 ThreadHandle::Id() const { return impl_->id; }

// ---- recursive lock

struct RecursiveLock::Impl {
    std::recursive_mutex m;
};

// The owning thread may enter again and must leave as many times.
RecursiveLock::RecursiveLock() : impl_(new Impl) {}
RecursiveLock::~RecursiveLock() = default;
void RecursiveLock::Enter() { impl_->m.lock(); }
void RecursiveLock::Leave() { impl_->m.unlock(); }

// ---- events

namespace {

// One per WaitAny call: every event it waits on pokes it when set.
struct Waiter {
    std::mutex m;
    std::condition_variable cv;
    bool poked = false;
};

}  // namespace

struct Event::Impl {
    std::mutex m;
    std::condition_variable cv;
    bool manual = false;
    bool set = false;
    std::vector<Waiter*> waiters;

    // Under m.
    bool Take() {
        // An auto-reset event is cleared by whoever takes it, so one Set satisfies one wait; a
        // manual one stays set until Reset.
        if (!set) return false;
        if (!manual) set = false;
        return true;
    }
};

Event::Event(bool manualReset, bool initiallySet) : impl_(new Impl) {
    impl_->manual = manualReset;
    impl_->set = initiallySet;
}

Event::~Event() = default;

void Event::Set() {
    std::lock_guard<std::mutex> lock(impl_->m);
    impl_->set = true;
    // All sleepers wake even for an auto-reset event. The first takes it, and the others find set
    // false and go on waiting.
    impl_->cv.notify_all();
    // The event's mutex stays held while poking, so WaitAny cannot unregister and destroy its
    // Waiter in the middle of this loop.
    for (Waiter* w : impl_->waiters) {
        std::lock_guard<std::mutex> wl(w->m);
        w->poked = true;
        w->cv.notify_one();
    }
}

void Event::Reset() {
    std::lock_guard<std::mutex> lock(impl_->m);
    impl_->set = false;
}

bool Event::Wait(u32 timeoutMs) {
    std::unique_lock<std::mutex> lock(impl_->m);
    if (timeoutMs == kInfinite) {
        impl_->cv.wait(lock, [&] { return impl_->set; });
    } else if (!impl_->cv.wait_until(lock, Deadline(timeoutMs), [&] { return impl_->set; })) {
        return false;
    }
    return impl_->Take();
}

int WaitAny(Event* const* events, int count, u32 timeoutMs) {
    if (!events || count <= 0) return kWaitTimeout;
    Waiter waiter;
    // Registration comes before the first look at the events. A Set that falls between that look
    // and the sleep then leaves poked true, and the wake-up is not lost.
    for (int i = 0; i < count; ++i) {
        if (!events[i]) continue;
        std::lock_guard<std::mutex> lock(events[i]->impl_->m);
        events[i]->impl_->waiters.push_back(&waiter);
    }
    Clock::time_point deadline = Deadline(timeoutMs == kInfinite ? 0 : timeoutMs);
    int found = kWaitTimeout;
    bool timedOut = false;
    for (;;) {
        // The lowest set index wins, as with the original wait.
        for (int i = 0; i < count && found == kWaitTimeout; ++i) {
            if (!events[i]) continue;
            std::lock_guard<std::mutex> lock(events[i]->impl_->m);
            // Only the event that is returned gets consumed; others that are set stay so for a
            // later wait.
            if (events[i]->impl_->Take()) found = i;
        }
        // A zero timeout is a poll: sleeping until a deadline already past
        // still costs a trip through the scheduler.
        if (found != kWaitTimeout || timedOut || timeoutMs == 0) break;
        std::unique_lock<std::mutex> lock(waiter.m);
        if (timeoutMs == kInfinite) {
            waiter.cv.wait(lock, [&] { return waiter.poked; });
        } else if (!waiter.cv.wait_until(lock, deadline, [&] { return waiter.poked; })) {
            timedOut = true;  // one last look: a set at the deadline still counts
        }
        // Cleared before the events are looked at again, so a Set during that look is kept for the
        // next sleep.
        waiter.poked = false;
    }
    // The events hold pointers to a Waiter on this stack, so they must go before returning. An
    // event listed twice was registered twice, and each pass removes one entry.
    for (int i = 0; i < count; ++i) {
        if (!events[i]) continue;
        Event::Impl* e = events[i]->impl_.get();
        std::lock_guard<std::mutex> lock(e->m);
        for (size_t k = 0; k < e->waiters.size(); ++k)
            if (e->waiters[k] == &waiter) {
                e->waiters.erase(e->waiters.begin() + static_cast<long>(k));
                break;
            }
    }
    return found;
}

}  // namespace host::sys
