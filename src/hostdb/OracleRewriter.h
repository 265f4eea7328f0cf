#pragma once

#include <QList>
#include <QSet>
#include <QString>

namespace korvo::hostdb {

// One SQLite statement of a rewritten Oracle statement, with the slice of the positional
// parameters that belong to it.
struct RewrittenStep {
    QString sql;
    int firstParam = 0;
    int paramCount = 0;
};

struct RewrittenStatement {
    QList<RewrittenStep> steps; // empty: nothing to run on SQLite (SET ROLE)
};

// Turns the Oracle SQL that the system sends into SQLite SQL, token by token, touching only
// what SQLite lacks. Text inside string literals, quoted identifiers and comments is kept.
class OracleRewriter {
public:
    // functions: dotted names of the host's packages and functions, lower case.
    explicit OracleRewriter(QSet<QString> functions);

    // sql is the positional form ('?' markers) of one statement or one BEGIN ... END; block.
    RewrittenStatement rewrite(const QString& sql) const;

    // The SQLite name of an Oracle object: "korvo_pcp.lote_entrada" -> "korvo_pcp__lote_entrada".
    static QString physicalName(const QStringList& dottedParts);
    static bool isSchema(const QString& name);

private:
    QString rewriteOne(const QString& sql) const;

    QSet<QString> functions_;
};

} // namespace korvo::hostdb
