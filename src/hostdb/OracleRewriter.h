#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

namespace korvo::db {
struct SqlToken;
}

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
    enum class ColumnType { Number, Date, Text, Ambiguous };
    // Declared types of the schema's columns, by column name ("producao") and by physical table
    // and column ("korvo_pcp__lote_entrada.producao"), all lower case.
    struct ColumnTypes {
        QHash<QString, ColumnType> byColumn;
        QHash<QString, ColumnType> byTableColumn;
        // Declared lengths of text columns ("korvo_pcp__producao_automatica.string_plc").
        QHash<QString, int> lengthByTableColumn;
    };

    // functions: dotted names of the host's packages and functions, lower case.
    explicit OracleRewriter(QSet<QString> functions);

    // A parameter compared with, or inserted into, a DATE or NUMBER column is converted the way
    // Oracle converts text there (the session's date format, its decimal separator).
    void setColumnTypes(ColumnTypes types) { columnTypes_ = std::move(types); }
    const ColumnTypes& columnTypes() const { return columnTypes_; }

    // sql is the positional form ('?' markers) of one statement or one BEGIN ... END; block.
    RewrittenStatement rewrite(const QString& sql) const;

    // The SQLite name of an Oracle object: "korvo_pcp.lote_entrada" -> "korvo_pcp__lote_entrada".
    static QString physicalName(const QStringList& dottedParts);
    static bool isSchema(const QString& name);

private:
    QString rewriteOne(const QString& sql) const;
    QHash<qsizetype, QString> implicitConversions(const QList<db::SqlToken>& tokens) const;

    QSet<QString> functions_;
    ColumnTypes columnTypes_;
};

} // namespace korvo::hostdb
