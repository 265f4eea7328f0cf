#pragma once

#include <QHash>
#include <QSet>
#include <QString>

struct sqlite3;

namespace korvo::hostdb {

// Oracle sequences on the embedded database. Values come from blocks reserved in the table
// sys__sequence (like Oracle's CACHE), so drawing a value is not a disk write; values of a
// block not used before the database is closed are skipped, as on Oracle.
//
// Several connections, of one process or of several, may draw from one sequence; a value is
// never handed out twice. A block reserved inside a write transaction is written with it (no
// commit of its own); when that transaction is rolled back the block is given up and its end
// written again at the next draw, so that the values drawn for the undone work are lost, never
// reused. Outside a write transaction a block is reserved through a second connection of its
// own, in a transaction of its own, so that a read never has to become a write.
class Sequences {
public:
    static constexpr int kCache = 20;

    explicit Sequences(sqlite3* db);
    ~Sequences();
    Sequences(const Sequences&) = delete;
    Sequences& operator=(const Sequences&) = delete;

    static void createTable(sqlite3* db);
    // name is the physical name ("korvo_pcp__sq_lote_entrada").
    static void create(sqlite3* db, const QString& name, qint64 start, qint64 increment);
    // Throws DatabaseError when there is no such sequence.
    qint64 next(const QString& name);
    // Registers nextval('name') and follows the connection's commits and rollbacks.
    void registerFunction();
    // Writes back the reservations that a rollback undid; next() does it by itself.
    void restoreReservations();

private:
    struct Block {
        qint64 next = 0;
        qint64 remaining = 0;
        qint64 increment = 1;
        qint64 reservedTo = 0;
    };
    bool inWriteTransaction() const;
    sqlite3* reservationConnection();
    void reserve(const QString& key, Block& block);
    static void committed(Sequences* self);
    static void rolledBack(Sequences* self);

    sqlite3* db_;
    sqlite3* own_ = nullptr; // opened at the first reservation outside a write transaction
    QHash<QString, Block> blocks_;
    QSet<QString> reservedInTransaction_;
    QSet<QString> toRestore_;
};

} // namespace korvo::hostdb
