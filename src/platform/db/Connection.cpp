#include "platform/db/Connection.h"

#include "platform/db/DatabaseError.h"

Q_LOGGING_CATEGORY(lcDb, "korvo.db", QtWarningMsg)

namespace korvo::db {

Connection::Connection(std::unique_ptr<Backend> backend) : backend_(std::move(backend)) {}

Connection::~Connection() = default;

QString Connection::description() const {
    return backend_->description();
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

QStringList Connection::parameterNames(const QString& sql) {
    std::lock_guard lock(mutex_);
    return parsed(sql).names;
}

StatementResult Connection::run(const QString& sql, const ParamValues& params) {
    std::lock_guard lock(mutex_);
    const ParsedSql p = parsed(sql);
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
