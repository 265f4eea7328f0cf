#include "platform/db/SqlTokenizer.h"

namespace korvo::db {

namespace {

bool isWordStart(QChar c) {
    return c.isLetter() || c == QLatin1Char('_');
}

bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') ||
           c == QLatin1Char('#');
}

// Scans a quoted run starting at pos (the opening quote); a doubled quote stays inside.
qsizetype quotedEnd(const QString& sql, qsizetype pos, QChar quote) {
    qsizetype i = pos + 1;
    while (i < sql.size()) {
        if (sql.at(i) == quote) {
            if (i + 1 < sql.size() && sql.at(i + 1) == quote) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return sql.size();
}

} // namespace

bool SqlToken::isWord(QLatin1String word) const {
    return type == Type::Word && text.compare(word, Qt::CaseInsensitive) == 0;
}

QString SqlToken::parameterName() const {
    return text.startsWith(QLatin1Char(':')) ? text.mid(1) : QString();
}

QList<SqlToken> SqlTokenizer::tokenize(const QString& sql) {
    QList<SqlToken> tokens;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    auto push = [&](SqlToken::Type type, qsizetype end) {
        tokens.append(SqlToken{type, sql.mid(i, end - i)});
        i = end;
    };
    while (i < n) {
        const QChar c = sql.at(i);
        const QChar next = i + 1 < n ? sql.at(i + 1) : QChar();
        if (c.isSpace()) {
            qsizetype j = i;
            while (j < n && sql.at(j).isSpace())
                ++j;
            push(SqlToken::Type::Space, j);
        } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            qsizetype j = sql.indexOf(QLatin1Char('\n'), i);
            push(SqlToken::Type::Comment, j < 0 ? n : j);
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            qsizetype j = sql.indexOf(QLatin1String("*/"), i + 2);
            push(SqlToken::Type::Comment, j < 0 ? n : j + 2);
        } else if (c == QLatin1Char('\'')) {
            push(SqlToken::Type::String, quotedEnd(sql, i, c));
        } else if (c == QLatin1Char('"')) {
            push(SqlToken::Type::QuotedIdent, quotedEnd(sql, i, c));
        } else if (c == QLatin1Char(':') && next == QLatin1Char(':')) {
            push(SqlToken::Type::LiteralColon, i + 2);
        } else if (c == QLatin1Char(':') && (isWordChar(next))) {
            qsizetype j = i + 1;
            while (j < n && isWordChar(sql.at(j)))
                ++j;
            push(SqlToken::Type::Parameter, j);
        } else if (c == QLatin1Char('?')) {
            push(SqlToken::Type::Parameter, i + 1);
        } else if (isWordStart(c)) {
            qsizetype j = i + 1;
            while (j < n && isWordChar(sql.at(j)))
                ++j;
            push(SqlToken::Type::Word, j);
        } else if (c.isDigit() || (c == QLatin1Char('.') && next.isDigit())) {
            qsizetype j = i;
            while (j < n && (sql.at(j).isDigit() || sql.at(j) == QLatin1Char('.')))
                ++j;
            if (j < n && (sql.at(j) == QLatin1Char('e') || sql.at(j) == QLatin1Char('E')) &&
                j + 1 < n &&
                (sql.at(j + 1).isDigit() ||
                 ((sql.at(j + 1) == QLatin1Char('+') || sql.at(j + 1) == QLatin1Char('-')) &&
                  j + 2 < n && sql.at(j + 2).isDigit()))) {
                j += 2;
                while (j < n && sql.at(j).isDigit())
                    ++j;
            }
            push(SqlToken::Type::Number, j);
        } else {
            static const char* const kTwoChar[] = {"||", "<=", ">=", "<>", "!=", ":=", "=>"};
            qsizetype end = i + 1;
            for (const char* op : kTwoChar) {
                if (c == QLatin1Char(op[0]) && next == QLatin1Char(op[1])) {
                    end = i + 2;
                    break;
                }
            }
            push(SqlToken::Type::Symbol, end);
        }
    }
    return tokens;
}

QString SqlTokenizer::join(const QList<SqlToken>& tokens) {
    QString out;
    for (const SqlToken& t : tokens)
        out += t.text;
    return out;
}

} // namespace korvo::db
