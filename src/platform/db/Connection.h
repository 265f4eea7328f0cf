#pragma once

#include "platform/db/Backend.h"

#include <QHash>
#include <QLoggingCategory>

#include <memory>
#include <mutex>

Q_DECLARE_LOGGING_CATEGORY(lcDb)

namespace korvo::db {

// Named parameter values of one statement; names compare without regard to case.
class ParamValues {
public:
    void set(const QString& name, const Variant& value) { values_.insert(name.toUpper(), value); }
    Variant value(const QString& name) const { return values_.value(name.toUpper()); }
    bool contains(const QString& name) const { return values_.contains(name.toUpper()); }

private:
    QHash<QString, Variant> values_;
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

private:
    ParsedSql parsed(const QString& sql);

    std::unique_ptr<Backend> backend_;
    std::mutex mutex_;
    QHash<QString, ParsedSql> parseCache_;
};

} // namespace korvo::db
