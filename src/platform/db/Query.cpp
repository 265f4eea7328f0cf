#include "platform/db/Query.h"

#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/SqlName.h"

namespace korvo::db {

Query::Query(Connection& connection, const QString& sql) : connection_(&connection), sql_(sql) {}

Query::Query(Database& database, const QString& sql) : database_(&database), sql_(sql) {
    database_->addDataset(this);
}

Query::~Query() {
    if (database_)
        database_->removeDataset(this);
}

Connection& Query::connection() {
    return database_ ? database_->connection() : *connection_;
}

void Query::setSql(const QString& sql) {
    close();
    sql_ = sql;
    parsedNow_ = false;
}

// A query runs the same text box after box: its parse is looked up once, not at every run.
const ParsedSql& Query::parsed() {
    if (!parsedNow_) {
        parsed_ = connection().parse(sql_);
        parsedNow_ = true;
    }
    return parsed_;
}

Query& Query::setParam(const QString& name, const Variant& value) {
    params_.set(name, value);
    return *this;
}

void Query::open() {
    close();
    result_ = connection().run(parsed(), sql_, params_);
    row_ = 0;
    open_ = true;
}

qint64 Query::execSql() {
    close();
    return connection().run(parsed(), sql_, params_).rowsAffected;
}

void Query::close() {
    result_ = {};
    row_ = 0;
    open_ = false;
}

qsizetype Query::columnIndex(const QString& name) const {
    for (qsizetype i = 0; i < result_.columns.size(); ++i) {
        if (SqlName::equal(result_.columns.at(i).name, name))
            return i;
    }
    return -1;
}

Field Query::field(const QString& name) const {
    const qsizetype index = columnIndex(name);
    if (index < 0)
        throw DatabaseError(QStringLiteral("Field '%1' not found").arg(name), sql_);
    return field(index);
}

bool Query::locate(const QString& column, const Variant& value) {
    const qsizetype index = columnIndex(column);
    if (index < 0)
        throw DatabaseError(QStringLiteral("Field '%1' not found").arg(column), sql_);
    for (qsizetype r = 0; r < result_.rows.size(); ++r) {
        const Variant& cell = result_.rows.at(r).at(index);
        const bool match = (cell.isNumeric() && value.isNumeric())
                               ? cell.toDouble() == value.toDouble()
                               : cell.toText() == value.toText();
        if (match && !cell.isNullOrUnassigned()) {
            row_ = r;
            return true;
        }
    }
    return false;
}

Field Query::field(qsizetype index) const {
    if (eof() || index < 0 || index >= result_.columns.size())
        return Field();
    return Field(result_.rows.at(row_).at(index));
}

} // namespace korvo::db
