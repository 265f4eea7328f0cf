/*
 * Turns a rate into an interval and holds the caller until it has passed since the last start; a
 * late box goes at once.
 */
#include "BoxPacer.h"

#include "StopFlag.h"

#include <algorithm>
#include <cmath>

namespace korvo::sim {

// 400 boxes a minute make 150 ms, which a 300 ms gap raises to 300.
BoxPacer::BoxPacer(double boxesPerMinute, int minimumGapMs)
    : intervalMs_(
          std::max<double>(boxesPerMinute > 0 ? 60000.0 / boxesPerMinute : 0.0, minimumGapMs)) {
    clock_.start();
}

bool BoxPacer::waitTurn() {
    if (lastStart_ >= 0) {
        const auto due = lastStart_ + static_cast<qint64>(std::llround(intervalMs_));
        const qint64 left = due - clock_.elapsed();
        if (left > 0 && !StopFlag::sleep(static_cast<int>(left)))
            return false;
    }
    if (StopFlag::raised())
        return false;
    lastStart_ = clock_.elapsed();
    return true;
}

} // namespace korvo::sim
