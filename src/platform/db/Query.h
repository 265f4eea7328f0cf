#pragma once

#include "platform/db/Connection.h"
#include "platform/db/Field.h"

namespace korvo::db {

// A statement object owned by one thread: SQL text with named parameters, the rows of its
// last open, read by column name without regard to case.
class Database;

class Query {
public:
    // On a connection directly, or on a database component, whose connection is looked up at
    // every open (a query survives its database being rebound).
    explicit Query(Connection& connection, const QString& sql = {});
    explicit Query(Database& database, const QString& sql = {});
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    void setSql(const QString& sql);
    const QString& sql() const { return sql_; }
    Query& setParam(const QString& name, const Variant& value);
    void clearParams() { params_ = {}; }

    void open();
    qint64 execSql();
    void close();

    bool isOpen() const { return open_; }
    bool isEmpty() const { return result_.rows.isEmpty(); }
    bool eof() const { return row_ >= result_.rows.size(); }
    void first() { row_ = 0; }
    void next() { ++row_; }
    qsizetype recNo() const { return row_; }
    // Positions on a row; a row outside the result leaves the query at its end.
    void moveTo(qsizetype row) { row_ = row < 0 ? result_.rows.size() : row; }
    // Positions on the first row whose column holds value (compared as numbers when both are);
    // false (and the position kept) when there is none.
    bool locate(const QString& column, const Variant& value);
    qsizetype recordCount() const { return result_.rows.size(); }

    // Throws DatabaseError for a name the statement does not return.
    Field field(const QString& name) const;
    Field field(qsizetype index) const;
    const QList<ColumnInfo>& columns() const { return result_.columns; }
    qsizetype columnIndex(const QString& name) const; // -1 when absent

private:
    Connection& connection();
    const ParsedSql& parsed();

    Connection* connection_ = nullptr;
    Database* database_ = nullptr;
    QString sql_;
    ParsedSql parsed_; // of sql_, once it has run
    bool parsedNow_ = false;
    ParamValues params_;
    StatementResult result_;
    qsizetype row_ = 0;
    bool open_ = false;
};

} // namespace korvo::db
