#pragma once

#include <QList>
#include <QString>

namespace korvo::db {

struct SqlToken {
    enum class Type {
        Space,
        Comment,
        String,      // '...' with '' inside
        QuotedIdent, // "..."
        Word,        // identifier or keyword
        Number,
        Parameter,    // :name, :1 or ?
        LiteralColon, // "::", which stands for one ':'
        Symbol        // operators and punctuation
    };
    Type type;
    QString text;

    bool isWord(QLatin1String word) const;
    bool isSymbol(QLatin1String symbol) const { return type == Type::Symbol && text == symbol; }
    bool isSignificant() const { return type != Type::Space && type != Type::Comment; }
    // Parameter name without its colon; empty for '?'.
    QString parameterName() const;
};

// Splits Oracle SQL into tokens so that quoted strings, quoted identifiers and comments are
// never mistaken for parameters or rewritten. Joining the texts gives the input back.
class SqlTokenizer {
public:
    static QList<SqlToken> tokenize(const QString& sql);
    static QString join(const QList<SqlToken>& tokens);
};

} // namespace korvo::db
