#include "platform/db/Connection.h"

#include "platform/db/DatabaseError.h"
#include "platform/db/SqlName.h"

#include <algorithm>

Q_LOGGING_CATEGORY(lcDb, "korvo.db", QtWarningMsg)

namespace korvo::db {

ParamValues::Values::const_iterator ParamValues::find(const QString& name) const {
    return std::find_if(values_.cbegin(), values_.cend(),
                        [&name](const auto& entry) { return SqlName::equal(entry.first, name); });
}

void ParamValues::set(const QString& name, const Variant& value) {
    const auto it = find(name);
    if (it == values_.cend())
        values_.append({name, value});
    else
        values_[it - values_.cbegin()].second = value;
}

Variant ParamValues::value(const QString& name) const {
    const auto it = find(name);
    return it == values_.cend() ? Variant() : it->second;
}

int Backend::columnLength(const QString&, const QString&) {
    return 0;
}

void Backend::begin(TransactionMode) {
    throw DatabaseError(QStringLiteral("%1 runs no transactions").arg(description()));
}

void Backend::commit() {
    throw DatabaseError(QStringLiteral("No transaction is open"));
}

void Backend::rollback() {}

Connection::Connection(std::unique_ptr<Backend> backend) : backend_(std::move(backend)) {}

Connection::~Connection() = default;

QString Connection::description() const {
    return backend_->description();
}

void Connection::begin(TransactionMode mode) {
    if (inTransaction())
        throw DatabaseError(QStringLiteral("A transaction is already open on this thread"));
    // Waits for the statement or transaction of another thread.
    mutex_.lock();
    try {
        backend_->begin(mode);
    } catch (...) {
        mutex_.unlock();
        throw;
    }
    owner_ = std::this_thread::get_id();
    qCDebug(lcDb) << "begin";
}

void Connection::requireTransaction() const {
    if (!inTransaction())
        throw DatabaseError(QStringLiteral("No transaction is open on this thread"));
}

void Connection::release() {
    owner_ = std::thread::id();
    mutex_.unlock();
}

void Connection::commit() {
    requireTransaction();
    try {
        backend_->commit();
    } catch (const DatabaseError& e) {
        qCWarning(lcDb).noquote() << "commit failed, transaction undone:" << e.message();
        release();
        throw;
    }
    qCDebug(lcDb) << "commit";
    release();
}

void Connection::rollback() {
    requireTransaction();
    try {
        backend_->rollback();
        qCDebug(lcDb) << "rollback";
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "rollback failed:" << e.what();
    }
    release();
}

int Connection::columnLength(const QString& table, const QString& column) {
    std::lock_guard lock(mutex_);
    const QString key = (table + QLatin1Char('.') + column).toLower();
    auto it = columnLengths_.constFind(key);
    if (it == columnLengths_.constEnd())
        it = columnLengths_.insert(key, backend_->columnLength(table, column));
    return *it;
}

ParsedSql Connection::parsed(const QString& sql) {
    auto it = parseCache_.constFind(sql);
    if (it != parseCache_.constEnd())
        return *it;
    ParsedSql p = ParsedSql::parse(sql);
    if (parseCache_.size() > 4096)
        parseCache_.clear();
    parseCache_.insert(sql, p);
    return p;
}

ParsedSql Connection::parse(const QString& sql) {
    std::lock_guard lock(mutex_);
    return parsed(sql);
}

QStringList Connection::parameterNames(const QString& sql) {
    std::lock_guard lock(mutex_);
    return parsed(sql).names;
}

StatementResult Connection::run(const QString& sql, const ParamValues& params) {
    std::lock_guard lock(mutex_);
    return runParsed(parsed(sql), sql, params);
}

StatementResult Connection::run(const ParsedSql& parsed, const QString& sql,
                                const ParamValues& params) {
    std::lock_guard lock(mutex_);
    return runParsed(parsed, sql, params);
}

StatementResult Connection::runParsed(const ParsedSql& p, const QString& sql,
                                      const ParamValues& params) {
    QList<Variant> values;
    values.reserve(p.names.size());
    for (const QString& name : p.names) {
        const Variant v = params.value(name);
        if (v.isUnassigned())
            throw DatabaseError(QStringLiteral("No value for parameter '%1'").arg(name), sql);
        values.append(v);
    }
    qCDebug(lcDb).noquote() << "run:" << DatabaseError::maskSecrets(sql);
    try {
        return backend_->execute(p, values);
    } catch (const DatabaseError& e) {
        // The caller knows the statement as it sent it, not as a backend rewrote it.
        qCInfo(lcDb).noquote() << "failed:" << e.message();
        throw DatabaseError(e.message(), sql);
    }
}

} // namespace korvo::db
