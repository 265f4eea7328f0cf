#pragma once

#include "platform/db/Backend.h"

#include <QHash>
#include <QList>
#include <QLoggingCategory>

#include <memory>
#include <mutex>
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
// time, whichever thread sends it; a select returns with all its rows.
class Connection {
public:
    explicit Connection(std::unique_ptr<Backend> backend);
    ~Connection();

    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Runs one statement with named parameters. Throws DatabaseError for a parameter without
    // a value or a failed statement.
    StatementResult run(const QString& sql, const ParamValues& params);

    // The statement's parameter names in order of appearance, from the parse the connection keeps.
    QStringList parameterNames(const QString& sql);

    QString description() const;
    Backend& backend() { return *backend_; }

    // The declared length of a text column (Backend::columnLength), asked once per column.
    int columnLength(const QString& table, const QString& column);

private:
    ParsedSql parsed(const QString& sql);

    std::unique_ptr<Backend> backend_;
    std::mutex mutex_;
    QHash<QString, ParsedSql> parseCache_;
    QHash<QString, int> columnLengths_;
};

} // namespace korvo::db
