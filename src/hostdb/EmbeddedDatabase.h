#pragma once

// src/hostdb: the embedded stand-in of the plant's Oracle database on SQLite. The backend of the
// data access (EmbeddedDatabase, this header) with its session state, statement cache, sequences
// and WAL checkpointer; the lots' summary that answers the lot step's pre-label statement
// (DailyLots) and the order items' production that the cycle checks after each box (ItemTotals);
// the token rewriter from Oracle SQL (OracleRewriter); Oracle's built-in
// functions (OracleFunctions registers them; oracle/ holds them by family: numbers, text, dates,
// conversion with format models, comparison); the host's packages (HostPackages); the schema and
// the demo seed (sql/, built in through hostdb.qrc). It includes platform/ only.

#include "hostdb/DailyLots.h"
#include "hostdb/ItemTotals.h"
#include "hostdb/OptionalFilters.h"
#include "hostdb/OracleRewriter.h"
#include "hostdb/Sequences.h"
#include "hostdb/SessionState.h"
#include "hostdb/StatementCache.h"
#include "hostdb/WalCheckpointer.h"
#include "platform/db/Backend.h"

#include <QHash>
#include <QMap>

#include <memory>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace korvo::hostdb {

// The embedded stand-in of the plant's Oracle database: an SQLite file that runs the system's
// Oracle SQL through the rewriter, with Oracle's functions, the host's packages, sequences,
// DUAL and the connection-private list table.
class EmbeddedDatabase : public db::Backend {
public:
    // Opens the file, creating an empty one when it is missing. Throws DatabaseError.
    explicit EmbeddedDatabase(const QString& path, SessionState session = {});
    ~EmbeddedDatabase() override;

    bool hasSchema() const;
    void createSchema();
    void loadDemoSeed();
    // Runs a script of Oracle statements separated by ';' in one transaction. Besides
    // statements it understands CREATE SEQUENCE name [START WITH n] [INCREMENT BY n].
    void runScript(const QString& script);

    // Creates a fresh demo database at path. Throws DatabaseError.
    static void createDemo(const QString& path, SessionState session = {});
    // True when path holds a demo database made by createDemo.
    static bool isDemoDatabase(const QString& path);
    // True when path holds a demo database made today from this build's schema and seed.
    static bool isCurrentDemo(const QString& path);
    // The path that options taking a database use when none is given.
    static QString defaultDemoPath();

    db::StatementResult execute(const db::ParsedSql& sql, const QList<Variant>& values) override;
    // Immediate takes SQLite's write lock at once (other connections' writes wait for the
    // commit), so that what the transaction reads stays as read until it writes.
    void begin(db::TransactionMode mode) override;
    void commit() override;
    void rollback() override;
    QString description() const override;
    int columnLength(const QString& table, const QString& column) override;

    // SQLite's plan for each step of a statement as execute would run it with these values
    // (EXPLAIN QUERY PLAN), one line per plan node, indented by depth: for finding why a
    // statement is slow.
    QStringList queryPlan(const db::ParsedSql& sql, const QList<Variant>& values);

    // Whether the lot step's pre-label statement is answered from the lots' summary (see
    // DailyLots) where the database has it; off, it runs as written (for comparing the two).
    void setDailyLots(bool on);
    // The same for the order items' production (see ItemTotals).
    void setItemTotals(bool on);

    SessionState& session() { return *session_; }
    sqlite3* handle() const { return db_; }
    // Commits of this connection that reached the disk.
    std::uint64_t commits() const { return checkpointer_->commits(); }

private:
    // A statement prepared once for the life of the connection, with its result columns as read
    // at its last preparation (SQLite prepares it again by itself after a schema change).
    struct Prepared {
        sqlite3_stmt* stmt = nullptr;
        QList<db::ColumnInfo> columns;
        QList<bool> declared; // the column's kind comes from its declared type
        int preparation = -1;
    };

    // One text to run, rewritten, with its steps prepared: found once, then reached without
    // hashing its text again.
    struct Resolved {
        const RewrittenStatement* statement = nullptr;
        QList<Prepared*> steps;
    };
    // What the backend learnt of a statement's text the first time it saw it.
    struct KnownText {
        OptionalFilters filters;
        bool dailyLots = false;        // the statement DailyLots answers
        QString totalsForm;            // ItemTotals' form of it, when it answers it
        QHash<quint64, Resolved> runs; // by the mask of its optional filters
        Resolved form;                 // the summary's form, when DailyLots answers it
        Resolved totals;               // totalsForm's
    };
    // A statement's text keyed by the hash its parse computed.
    struct TextKey {
        QString text;
        size_t hash = 0;
        bool operator==(const TextKey& other) const { return text == other.text; }
        friend size_t qHash(const TextKey& key, size_t seed) { return key.hash ^ seed; }
    };
    // The statement to run for these values and the values in its order: the statement itself,
    // with its optional filters for these values (see OptionalFilters), or the summary's form.
    struct ToRun {
        const db::ParsedSql* sql;
        Resolved resolved;
        QList<Variant> values;
    };
    ToRun toRun(const db::ParsedSql& sql, const QList<Variant>& values);
    Resolved resolve(const QString& positionalSql);
    const RewrittenStatement& rewritten(const QString& positionalSql);
    Prepared& prepared(const QString& sqliteSql);
    void bind(sqlite3_stmt* stmt, int index, const Variant& value);
    void describeColumns(Prepared& statement, const db::ParsedSql& sql);
    void collect(Prepared& statement, const db::ParsedSql& sql, db::StatementResult& result);
    void loadColumnTypes();
    void enforceColumnLengths();
    void checkLengths(const QString& table, const QMap<QString, int>& lengths);
    void runScriptStatement(const QString& statement);
    [[noreturn]] void fail(const QString& statement) const;

    QString path_;
    sqlite3* db_ = nullptr;
    std::unique_ptr<SessionState> session_;
    std::unique_ptr<Sequences> sequences_;
    std::unique_ptr<WalCheckpointer> checkpointer_;
    std::unique_ptr<StatementCache> packageStatements_;
    OracleRewriter rewriter_;
    // Node containers: Resolved points into them.
    std::unordered_map<QString, RewrittenStatement> rewriteCache_;
    QHash<TextKey, KnownText> knownTexts_;
    DailyLots dailyLots_;
    bool useDailyLots_ = false;
    ItemTotals itemTotals_;
    bool useItemTotals_ = false;
    std::unordered_map<QString, Prepared> statementCache_;
};

} // namespace korvo::hostdb
