#pragma once

#include "platform/db/Backend.h"

namespace korvo::db {

class Connection;

// A scope whose statements commit together or not at all. Begun by the constructor; commit()
// ends it; leaving the scope any other way (an exception) rolls it back. While it is open the
// thread that began it holds the connection: other threads' statements wait for its end.
//
// Opened on a thread that already has a transaction, it joins that one: its commit is left to
// the outer scope, an exception that crosses it reaches the outer scope, which rolls everything
// back, and its explicit rollback undoes the outer transaction as a whole.
class Transaction {
public:
    explicit Transaction(Connection& connection, TransactionMode mode = TransactionMode::Immediate);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();
    void rollback();
    bool joined() const { return joined_; }
    bool open() const { return open_; }

private:
    Connection& connection_;
    bool joined_ = false;
    bool open_ = false;
};

} // namespace korvo::db
