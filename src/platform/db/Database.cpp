#include "platform/db/Database.h"

#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"

namespace korvo::db {

Database::Database(QString name) : name_(std::move(name)) {}

Database::~Database() {
    closeDatasets();
}

QString Database::paramValue(const QString& name) const {
    const QString prefix = name + QLatin1Char('=');
    for (const QString& line : params_) {
        if (line.startsWith(prefix, Qt::CaseInsensitive))
            return line.mid(prefix.size());
    }
    return {};
}

void Database::attach(Connection* handle) {
    own_.reset();
    attached_ = handle;
}

void Database::detach() {
    attached_ = nullptr;
}

void Database::open(std::unique_ptr<Backend> backend) {
    attached_ = nullptr;
    own_ = std::make_unique<Connection>(std::move(backend));
    if (afterConnect)
        afterConnect(*this);
}

void Database::close() {
    closeDatasets();
    attached_ = nullptr;
    own_.reset();
}

bool Database::connected() const {
    return attached_ != nullptr || own_ != nullptr;
}

Connection& Database::connection() {
    if (attached_)
        return *attached_;
    if (own_)
        return *own_;
    throw DatabaseError(QStringLiteral("Database %1 is not connected").arg(name_));
}

void Database::closeDatasets() {
    std::lock_guard lock(datasetsMutex_);
    for (Query* query : std::as_const(datasets_))
        query->close();
}

void Database::addDataset(Query* query) {
    std::lock_guard lock(datasetsMutex_);
    datasets_.append(query);
}

void Database::removeDataset(Query* query) {
    std::lock_guard lock(datasetsMutex_);
    datasets_.removeOne(query);
}

} // namespace korvo::db
