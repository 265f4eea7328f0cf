#pragma once

#include <QtGlobal>

namespace korvo::db {
class Connection;
}

namespace korvo::sim {

// What the station has stored: its production records, counted in the shared database.
class StationProgress {
public:
    explicit StationProgress(db::Connection& connection);

    qint64 records();
    // Polls every 20 ms until the count exceeds baseline. False on time-out or stop.
    bool awaitMore(qint64 baseline, int timeoutMs);

private:
    db::Connection& connection_;
};

} // namespace korvo::sim
