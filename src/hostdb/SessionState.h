#pragma once

#include <QString>

#include <functional>

namespace korvo::hostdb {

class StatementCache;

// Per-connection state of the embedded database, the counterpart of an Oracle session:
// the clock behind SYSDATE, the login, the current company and the NLS settings.
struct SessionState {
    std::function<double()> clock; // SYSDATE as an OleDate day number; tests pin it
    QString user = QStringLiteral("KORVO");
    double empresa = 1;
    QChar decimalSeparator = QLatin1Char(',');
    QChar groupSeparator = QLatin1Char('.');
    QString dateFormat = QStringLiteral("DD/MM/YYYY");
    // Where the host's packages keep their prepared statements; not owned, may be absent.
    StatementCache* statements = nullptr;

    double sysdate() const;
};

} // namespace korvo::hostdb
