#pragma once

#include "platform/db/Backend.h"

#include <QHash>
#include <QList>
#include <QLoggingCategory>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

Q_DECLARE_LOGGING_CATEGORY(lcDb)

namespace korvo::db {

// Named parameter values of one statement; names compare without regard to case. A statement has
// a handful of parameters: a list searched in place costs less than hashing copied names.
class ParamValues {
public:
    void set(const QString& name, const Variant& value);
    Variant value(const QString& name) const;
    bool contains(const QString& name) const { return find(name) != values_.cend(); }

private:
    using Values = QList<std::pair<QString, Variant>>;
    Values::const_iterator find(const QString& name) const;

    Values values_;
};

// The one database connection of the process, shared by all threads. One statement runs at a
// time, whichever thread sends it; a select returns with all its rows. A transaction belongs to
// the thread that begins it: that thread holds the connection from begin to commit or rollback,
// so the statements of other threads wait and never run inside it (see Transaction).
class Connection {
public:
    explicit Connection(std::unique_ptr<Backend> backend);
    ~Connection();

    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Runs one statement with named parameters. Throws DatabaseError for a parameter without
    // a value or a failed statement.
    StatementResult run(const QString& sql, const ParamValues& params);
    // The same for a statement that the caller keeps parsed (parsed is parse(sql)).
    StatementResult run(const ParsedSql& parsed, const QString& sql, const ParamValues& params);

    // Begins a transaction of the calling thread; the thread keeps the connection until commit
    // or rollback. Throws DatabaseError, also when this thread already has one open.
    void begin(TransactionMode mode = TransactionMode::Immediate);
    // Ends the calling thread's transaction. A failed commit undoes the transaction and throws;
    // a failed rollback is logged (the database drops what was not committed either way).
    void commit();
    void rollback();
    // Whether the calling thread has a transaction open.
    bool inTransaction() const { return owner_.load() == std::this_thread::get_id(); }

    // The statement's parameter names in order of appearance, from the parse the connection keeps.
    QStringList parameterNames(const QString& sql);
    // The statement parsed, from the parses the connection keeps.
    ParsedSql parse(const QString& sql);

    QString description() const;
    Backend& backend() { return *backend_; }

    // The declared length of a text column (Backend::columnLength), asked once per column.
    int columnLength(const QString& table, const QString& column);

private:
    ParsedSql parsed(const QString& sql);
    StatementResult runParsed(const ParsedSql& parsed, const QString& sql,
                              const ParamValues& params);
    void requireTransaction() const;
    void release();

    std::unique_ptr<Backend> backend_;
    // Recursive: the thread that owns a transaction runs its statements while it holds it.
    std::recursive_mutex mutex_;
    std::atomic<std::thread::id> owner_{};
    QHash<QString, ParsedSql> parseCache_;
    QHash<QString, int> columnLengths_;
};

} // namespace korvo::db
