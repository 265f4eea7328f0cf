#include "platform/db/DatabaseError.h"

#include "platform/db/SqlTokenizer.h"

namespace korvo::db {

namespace {
std::string describe(const QString& message, const QString& statement) {
    QString text = message;
    if (!statement.isEmpty())
        text += QLatin1String("\nStatement: ") + statement;
    return text.toStdString();
}
} // namespace

DatabaseError::DatabaseError(const QString& message, const QString& statement)
    : Error(message, describe(message, maskSecrets(statement))),
      statement_(maskSecrets(statement)) {}

QString DatabaseError::maskSecrets(const QString& sql) {
    if (!sql.contains(QLatin1String("IDENTIFIED"), Qt::CaseInsensitive))
        return sql;
    QList<SqlToken> tokens = SqlTokenizer::tokenize(sql);
    enum { Searching, SawIdentified, SawBy } state = Searching;
    for (SqlToken& t : tokens) {
        if (!t.isSignificant())
            continue;
        if (state == SawBy) {
            t.text = QStringLiteral("****");
            state = Searching;
        } else if (t.isWord(QLatin1String("IDENTIFIED"))) {
            state = SawIdentified;
        } else if (state == SawIdentified && t.isWord(QLatin1String("BY"))) {
            state = SawBy;
        } else {
            state = Searching;
        }
    }
    return SqlTokenizer::join(tokens);
}

} // namespace korvo::db
