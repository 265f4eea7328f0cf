#include "platform/db/Transaction.h"

#include "platform/db/Connection.h"

namespace korvo::db {

Transaction::Transaction(Connection& connection, TransactionMode mode)
    : connection_(connection), joined_(connection.inTransaction()) {
    if (!joined_)
        connection_.begin(mode);
    open_ = true;
}

Transaction::~Transaction() {
    // The outer transaction may already have been ended by a joined scope's rollback.
    if (open_ && !joined_ && connection_.inTransaction())
        connection_.rollback();
}

void Transaction::commit() {
    if (!open_)
        return;
    open_ = false;
    if (!joined_)
        connection_.commit();
}

// A joined scope that rolls back undoes the outer transaction too: its writes cannot be kept
// apart from the others.
void Transaction::rollback() {
    if (!open_)
        return;
    open_ = false;
    if (connection_.inTransaction())
        connection_.rollback();
}

} // namespace korvo::db
