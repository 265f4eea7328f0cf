#include "odbc/OdbcHandle.h"

#include "platform/db/DatabaseError.h"

#include <sqlext.h>

#include <QStringList>

#include <utility>

namespace korvo::odbc {

OdbcHandle::OdbcHandle(SQLSMALLINT type, SQLHANDLE parent) : type_(type) {
    const SQLRETURN rc = SQLAllocHandle(type, parent, &handle_);
    if (!SQL_SUCCEEDED(rc)) {
        handle_ = SQL_NULL_HANDLE;
        throw db::DatabaseError(
            QStringLiteral("Cannot allocate an ODBC handle (type %1)").arg(type));
    }
}

OdbcHandle::~OdbcHandle() {
    release();
}

OdbcHandle::OdbcHandle(OdbcHandle&& other) noexcept
    : type_(other.type_), handle_(std::exchange(other.handle_, SQLHANDLE{})) {}

OdbcHandle& OdbcHandle::operator=(OdbcHandle&& other) noexcept {
    if (this != &other) {
        release();
        type_ = other.type_;
        handle_ = std::exchange(other.handle_, SQLHANDLE{});
    }
    return *this;
}

void OdbcHandle::release() {
    if (handle_ == SQL_NULL_HANDLE)
        return;
    if (type_ == SQL_HANDLE_DBC)
        SQLDisconnect(handle_);
    SQLFreeHandle(type_, handle_);
    handle_ = SQL_NULL_HANDLE;
}

QString OdbcHandle::diagnostics(bool utf8) const {
    QStringList lines;
    for (SQLSMALLINT record = 1;; ++record) {
        SQLINTEGER nativeError = 0;
        SQLSMALLINT length = 0;
        QString state;
        QString message;
        if (utf8) {
            SQLCHAR stateBuffer[6] = {};
            SQLCHAR text[2048] = {};
            if (!SQL_SUCCEEDED(SQLGetDiagRec(type_, handle_, record, stateBuffer, &nativeError,
                                             text, SQLSMALLINT(sizeof(text)), &length)))
                break;
            state = QString::fromLatin1(reinterpret_cast<const char*>(stateBuffer));
            message = QString::fromUtf8(reinterpret_cast<const char*>(text));
        } else {
            SQLWCHAR stateBuffer[6] = {};
            SQLWCHAR text[1024] = {};
            if (!SQL_SUCCEEDED(SQLGetDiagRecW(type_, handle_, record, stateBuffer, &nativeError,
                                              text, SQLSMALLINT(std::size(text)), &length)))
                break;
            state = QString::fromUtf16(reinterpret_cast<const char16_t*>(stateBuffer), 5);
            message = QString::fromUtf16(reinterpret_cast<const char16_t*>(text),
                                         qMin<qsizetype>(length, qsizetype(std::size(text)) - 1));
        }
        lines.append(QStringLiteral("[%1] %2").arg(state, message));
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace korvo::odbc
