#pragma once

#include <chrono>

namespace wtclient::opcua {

// The moment by which a request must have been answered; every wait in the client is bounded
// by one, so a silent server makes a call fail instead of hang.
class Deadline {
public:
    using Clock = std::chrono::steady_clock;

    explicit Deadline(std::chrono::milliseconds budget) : end_(Clock::now() + budget) {}

    bool expired() const { return Clock::now() >= end_; }

    // Whole milliseconds left, rounded up so that a poll never spins at zero before the end.
    int remainingMs() const {
        const auto left = end_ - Clock::now();
        if (left <= Clock::duration::zero()) {
            return 0;
        }
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
        return ms > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(ms);
    }

private:
    Clock::time_point end_;
};

} // namespace wtclient::opcua
