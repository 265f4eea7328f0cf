#pragma once

#include <QHash>
#include <QString>

struct sqlite3;

namespace korvo::hostdb {

// Oracle sequences on the embedded database. Values come from blocks reserved in the table
// sys__sequence (like Oracle's CACHE), so drawing a value is not a disk write; values of a
// block not used before the database is closed are skipped, as on Oracle.
class Sequences {
public:
    static constexpr int kCache = 20;

    explicit Sequences(sqlite3* db);

    static void createTable(sqlite3* db);
    // name is the physical name ("korvo_pcp__sq_lote_entrada").
    static void create(sqlite3* db, const QString& name, qint64 start, qint64 increment);
    // Throws DatabaseError when there is no such sequence.
    qint64 next(const QString& name);
    // Registers nextval('name').
    void registerFunction();

private:
    struct Block {
        qint64 next = 0;
        qint64 remaining = 0;
        qint64 increment = 1;
        qint64 reservedTo = 0;
    };
    sqlite3* db_;
    QHash<QString, Block> blocks_;
};

} // namespace korvo::hostdb
