#pragma once

#include <QString>

#include <sql.h>

namespace korvo::odbc {

// One ODBC handle (environment, connection or statement), freed with its owner.
class OdbcHandle {
public:
    OdbcHandle() = default;
    // Allocates a handle of type under parent. Throws DatabaseError.
    OdbcHandle(SQLSMALLINT type, SQLHANDLE parent);
    ~OdbcHandle();
    OdbcHandle(OdbcHandle&& other) noexcept;
    OdbcHandle& operator=(OdbcHandle&& other) noexcept;
    OdbcHandle(const OdbcHandle&) = delete;
    OdbcHandle& operator=(const OdbcHandle&) = delete;

    SQLHANDLE get() const { return handle_; }
    SQLSMALLINT type() const { return type_; }

    // Every diagnostic record of the last call on this handle: "[SQLSTATE] message", one a line.
    // utf8: the driver speaks UTF-8 through the narrow functions (see OdbcText).
    QString diagnostics(bool utf8 = false) const;

private:
    void release();

    SQLSMALLINT type_ = 0;
    SQLHANDLE handle_ = SQL_NULL_HANDLE;
};

} // namespace korvo::odbc
