#pragma once

#include "SimBox.h"

#include <QList>

namespace korvo::db {
class Connection;
}

namespace korvo::sim {

// The line's pre-labels as the plant database has them.
class BoxSource {
public:
    BoxSource(db::Connection& connection, qint64 line);

    // Pre-labels without a stock entry, not samples waiting to be collected, whose product has a
    // gross weight; ordered by id.
    QList<PreLabel> unusedPreLabels();
    // Pre-labels that already have a stock entry; ordered by id.
    QList<PreLabel> stockedPreLabels();

private:
    QList<PreLabel> select(const QString& sql);

    db::Connection& connection_;
    qint64 line_;
};

} // namespace korvo::sim
