#pragma once

#include "hostdb/oracle/Decimal.h"
#include "hostdb/oracle/OracleFunctionSupport.h"

#include <QString>

#include <sqlite3.h>

namespace korvo::hostdb::oracle {

// The arguments and result of one call, with Oracle's conversions between text and numbers.
class Call {
public:
    Call(sqlite3_context* context, int argc, sqlite3_value** argv)
        : context_(context), argc_(argc), argv_(argv) {}

    int count() const { return argc_; }
    sqlite3_value* value(int i) const { return argv_[i]; }
    SessionState& session() const {
        return *static_cast<SessionState*>(sqlite3_user_data(context_));
    }

    // Oracle's empty string is Null.
    bool isNull(int i) const;
    bool anyNull() const;
    bool isNumeric(int i) const;

    Decimal number(int i) const;
    double real(int i) const;
    // Positions, lengths and counts: Oracle drops the fraction.
    qint64 integer(int i) const;
    QString text(int i) const;
    Chars chars(int i) const { return charsOf(text(i)); }
    // A date: a day number, or text in the session's date format.
    double date(int i) const;

    void setNull() const { sqlite3_result_null(context_); }
    void setText(const QString& text) const;
    void setChars(const Chars& chars) const { setText(textOf(chars)); }
    void setValue(int i) const;
    // Whole numbers come back as integers, as Oracle shows them without a fraction.
    void setNumber(const Decimal& d) const;
    void setReal(double v) const;
    void setInteger(sqlite3_int64 v) const { sqlite3_result_int64(context_, v); }

    // What the function built from argument i (a format model) on an earlier row of the same
    // statement, while the argument stayed a constant; null when SQLite kept nothing.
    void* kept(int i) const { return sqlite3_get_auxdata(context_, i); }
    // Hands SQLite an object to keep for the next rows; it may be destroyed at once, so the
    // caller does not touch it after.
    void keep(int i, void* object, void (*destroy)(void*)) const {
        sqlite3_set_auxdata(context_, i, object, destroy);
    }

private:
    QString rawText(int i) const;

    sqlite3_context* context_;
    int argc_;
    sqlite3_value** argv_;
};

} // namespace korvo::hostdb::oracle
