#pragma once

#include <chrono>

namespace wtclient::opcua {

// The moment by which a request must have been answered; every wait in the client is bounded
// by one, so a silent server makes a call fail instead of hang. Only the channel's reader, which
// waits for whatever the server sends next, uses the deadline that never comes.
class Deadline {
public:
    using Clock = std::chrono::steady_clock;

    explicit Deadline(std::chrono::milliseconds budget) : end_(Clock::now() + budget) {}
    static Deadline never() {
        Deadline d(std::chrono::milliseconds(0));
        d.never_ = true;
        return d;
    }

    bool expired() const { return !never_ && Clock::now() >= end_; }
    bool isNever() const { return never_; }
    Clock::time_point end() const { return end_; }

    // Whole milliseconds left, rounded up so that a poll never spins at zero before the end;
    // -1 for the deadline that never comes (a poll without limit).
    int remainingMs() const {
        if (never_) {
            return -1;
        }
        const auto left = end_ - Clock::now();
        if (left <= Clock::duration::zero()) {
            return 0;
        }
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
        return ms > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(ms);
    }

private:
    Clock::time_point end_;
    bool never_ = false;
};

} // namespace wtclient::opcua
