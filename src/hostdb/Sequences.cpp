#include "hostdb/Sequences.h"

#include "hostdb/SqliteStatement.h"
#include "platform/db/DatabaseError.h"

#include <sqlite3.h>

#include <algorithm>

namespace korvo::hostdb {

Sequences::Sequences(sqlite3* db) : db_(db) {}

void Sequences::createTable(sqlite3* db) {
    SqliteStatement::exec(db, "CREATE TABLE IF NOT EXISTS sys__sequence (name TEXT PRIMARY KEY, "
                              "next_value INTEGER NOT NULL, increment INTEGER NOT NULL)");
}

void Sequences::create(sqlite3* db, const QString& name, qint64 start, qint64 increment) {
    SqliteStatement st(db,
                       "INSERT INTO sys__sequence (name, next_value, increment) VALUES (?, ?, ?)");
    st.bindText(1, name.toLower());
    st.bindInt(2, start);
    st.bindInt(3, increment);
    st.stepDone();
}

qint64 Sequences::next(const QString& name) {
    const QString key = name.toLower();
    Block& block = blocks_[key];
    if (block.remaining == 0) {
        SqliteStatement read(db_, "SELECT next_value, increment FROM sys__sequence WHERE name = ?");
        read.bindText(1, key);
        if (!read.stepRow()) {
            throw db::DatabaseError(
                QStringLiteral("ORA-02289: sequence %1 does not exist").arg(key.toUpper()));
        }
        // A reservation written inside a statement that later failed was rolled back with it;
        // never hand out again what this process already reserved.
        block.increment = read.columnInt(1);
        block.next = std::max(read.columnInt(0), block.reservedTo);
        block.remaining = kCache;
        block.reservedTo = block.next + kCache * block.increment;
        read.reset();
        SqliteStatement reserve(db_, "UPDATE sys__sequence SET next_value = ? WHERE name = ?");
        reserve.bindInt(1, block.reservedTo);
        reserve.bindText(2, key);
        reserve.stepDone();
    }
    const qint64 value = block.next;
    block.next += block.increment;
    --block.remaining;
    return value;
}

void Sequences::registerFunction() {
    auto fn = [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        auto* self = static_cast<Sequences*>(sqlite3_user_data(ctx));
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
        try {
            sqlite3_result_int64(ctx, self->next(QString::fromUtf8(text ? text : "")));
        } catch (const db::DatabaseError& e) {
            sqlite3_result_error(ctx, e.message().toUtf8().constData(), -1);
        }
    };
    sqlite3_create_function_v2(db_, "nextval", 1, SQLITE_UTF8, this, fn, nullptr, nullptr, nullptr);
}

} // namespace korvo::hostdb
