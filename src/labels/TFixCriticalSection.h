#pragma once

#include <mutex>

namespace korvo::labels {

// A lock padded to a cache line of its own, so that threads spinning on neighbouring data do not
// slow down the threads that hold it.
class alignas(128) TFixCriticalSection {
public:
    void Enter() { mutex_.lock(); }
    void Leave() { mutex_.unlock(); }
    bool TryEnter() { return mutex_.try_lock(); }

private:
    std::mutex mutex_;
};

} // namespace korvo::labels
