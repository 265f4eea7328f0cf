#pragma once

#include <QHash>
#include <QSet>
#include <QString>

struct sqlite3;

namespace korvo::hostdb {

// Oracle sequences on the embedded database, in table sys__sequence. Several connections, of
// one process or of several, may draw from one sequence; as on an Oracle server, whose
// sessions share one cache, the values follow the order in which they are drawn (the newest
// separation lot is the one with the highest id), and a value is never handed out twice.
//
// Inside a write transaction a value is drawn with it: no commit of its own, and the write lock
// it holds keeps the order. When that transaction is rolled back the values drawn in it are
// lost, never reused: the connection writes the sequence's position back. Outside a write
// transaction a value is drawn through a second connection of its own, in a transaction of its
// own, so that a read never has to become a write. Increments are positive.
class StatementCache;

class Sequences {
public:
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
    // Writes back the positions that a rollback undid; next() does it by itself.
    void restoreReservations();
    // Where the statements drawing on this connection stay prepared; not owned, destroyed
    // after this object (or never set).
    void keepStatementsIn(StatementCache* cache) { cache_ = cache; }

private:
    bool inWriteTransaction() const;
    sqlite3* drawingConnection();
    static void committed(Sequences* self);
    static void rolledBack(Sequences* self);

    sqlite3* db_;
    StatementCache* cache_ = nullptr;
    sqlite3* own_ = nullptr; // opened at the first draw outside a write transaction
    // Per sequence, the position after the last value this connection drew: it never goes back.
    QHash<QString, qint64> drawnTo_;
    QSet<QString> drawnInTransaction_;
    QSet<QString> toRestore_;
};

} // namespace korvo::hostdb
