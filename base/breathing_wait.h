// Waiting for another thread from the run's thread, which must keep the front
// end breathing meanwhile: the front end serves its events after a count of
// calls, so the calls keep to the time that passed, one per slice waited.
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace kladr {

inline constexpr auto kBreathingSlice = std::chrono::milliseconds(2);

// Waits on `changed` until `ready()` holds, with `lock` held when it is asked.
// For every slice waited, `breathe` is called once, without the lock; a busy
// machine wakes the waiter late, and the calls then catch up (at most 50 at once).
template <typename Ready>
void WaitWhileBreathing(std::unique_lock<std::mutex>& lock, std::condition_variable& changed, Ready ready,
                        const std::function<void()>& breathe) {
  constexpr std::chrono::steady_clock::rep kMostCallsAtOnce = 50;
  auto lastCall = std::chrono::steady_clock::now();
  while (!ready()) {
    if (changed.wait_for(lock, kBreathingSlice, ready) || !breathe) continue;
    const auto now = std::chrono::steady_clock::now();
    const auto slices = std::clamp<std::chrono::steady_clock::rep>((now - lastCall) / kBreathingSlice, 1,
                                                                    kMostCallsAtOnce);
    lastCall = now;
    lock.unlock();
    for (auto i = slices; i > 0; --i) breathe();
    lock.lock();
  }
}

}  // namespace kladr
