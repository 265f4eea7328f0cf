#pragma once

#include <QtGlobal>

namespace korvo::db {
class Connection;
}

namespace korvo::hostdb {

// More boxes for a demo line: new unused pre-labels of the line, their products taken in turn
// from the line's own pre-labels, so that long commissioning runs, tests and benchmarks have a
// box for every message. Only for a demo database (the caller checks the file).
class DemoPreLabels {
public:
    // Adds count pre-labels to the line; returns the first new id. Throws
    // DatabaseError, or korvo::Error when the line has no pre-label to copy a product from.
    static qint64 create(db::Connection& connection, qint64 line, int count);
};

} // namespace korvo::hostdb
