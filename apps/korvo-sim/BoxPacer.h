#pragma once

#include <QElapsedTimer>

namespace korvo::sim {

// Spaces the boxes: one every 60000/rate ms from the start of the one before, and never
// closer than a minimum gap, so that two messages do not reach the station as one read.
class BoxPacer {
public:
    BoxPacer(double boxesPerMinute, int minimumGapMs);

    // Waits until the next box is due and marks its start. False when a stop was asked for.
    bool waitTurn();

private:
    double intervalMs_;
    QElapsedTimer clock_;
    qint64 lastStart_ = -1;
};

} // namespace korvo::sim
