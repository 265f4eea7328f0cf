/*
 * Counts the rows of the production table and polls that count to learn when the station has
 * stored another record.
 */
#include "StationProgress.h"

#include "StopFlag.h"
#include "platform/db/Connection.h"

#include <QElapsedTimer>

namespace korvo::sim {

StationProgress::StationProgress(db::Connection& connection) : connection_(connection) {}

qint64 StationProgress::records() {
    const db::StatementResult result =
        connection_.run(QStringLiteral("SELECT COUNT(*) FROM korvo_pcp.producao_automatica"), {});
    return result.rows.isEmpty() ? 0 : result.rows.first().first().toInt64();
}

bool StationProgress::awaitMore(qint64 baseline, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    // The count is read before the clock, so a record already stored succeeds even with a timeout
    // of 0.
    while (records() <= baseline) {
        if (clock.elapsed() >= timeoutMs || !StopFlag::sleep(StopFlag::kSliceMs))
            return false;
    }
    return true;
}

} // namespace korvo::sim
