#include "hostdb/OracleRewriter.h"

#include "platform/db/SqlTokenizer.h"

namespace korvo::hostdb {

using db::SqlToken;
using db::SqlTokenizer;
using Type = SqlToken::Type;

namespace {

const QSet<QString>& schemas() {
    static const QSet<QString> names = {QStringLiteral("korvo"),     QStringLiteral("korvo_pcp"),
                                        QStringLiteral("korvo_ven"), QStringLiteral("korvo_mat"),
                                        QStringLiteral("korvo_fis"), QStringLiteral("korvo_pec")};
    return names;
}

qsizetype nextSignificant(const QList<SqlToken>& tokens, qsizetype from) {
    for (qsizetype i = from; i < tokens.size(); ++i) {
        if (tokens.at(i).isSignificant())
            return i;
    }
    return -1;
}

qsizetype previousSignificant(const QList<SqlToken>& tokens, qsizetype from) {
    for (qsizetype i = from; i >= 0; --i) {
        if (tokens.at(i).isSignificant())
            return i;
    }
    return -1;
}

QString unquoted(const SqlToken& t) {
    if (t.type == Type::QuotedIdent)
        return t.text.mid(1, t.text.size() - 2);
    return t.text;
}

int countParams(const QList<SqlToken>& tokens) {
    int n = 0;
    for (const SqlToken& t : tokens)
        n += t.type == Type::Parameter ? 1 : 0;
    return n;
}

QString trimmedJoin(const QList<SqlToken>& tokens) {
    return SqlTokenizer::join(tokens).trimmed();
}

} // namespace

OracleRewriter::OracleRewriter(QSet<QString> functions) : functions_(std::move(functions)) {}

bool OracleRewriter::isSchema(const QString& name) {
    return schemas().contains(name.toLower());
}

QString OracleRewriter::physicalName(const QStringList& dottedParts) {
    return dottedParts.join(QLatin1String("__")).toLower();
}

RewrittenStatement OracleRewriter::rewrite(const QString& sql) const {
    const QList<SqlToken> tokens = SqlTokenizer::tokenize(sql);
    RewrittenStatement out;
    const qsizetype first = nextSignificant(tokens, 0);
    if (first < 0)
        return out;
    const SqlToken& head = tokens.at(first);
    if (head.isWord(QLatin1String("SET"))) {
        const qsizetype second = nextSignificant(tokens, first + 1);
        // Roles have no meaning on the embedded database; the statement succeeds doing nothing.
        if (second >= 0 && tokens.at(second).isWord(QLatin1String("ROLE")))
            return out;
    }
    if (!head.isWord(QLatin1String("BEGIN"))) {
        out.steps.append({rewriteOne(sql), 0, countParams(tokens)});
        return out;
    }
    // BEGIN step; step; ... END; : every step becomes a statement of its own.
    qsizetype end = tokens.size() - 1;
    while (end > first &&
           (!tokens.at(end).isSignificant() || tokens.at(end).isSymbol(QLatin1String(";"))))
        --end;
    if (end > first && tokens.at(end).isWord(QLatin1String("END")))
        --end;
    int param = 0;
    int depth = 0;
    QList<SqlToken> piece;
    auto flush = [&] {
        const int count = countParams(piece);
        const qsizetype lead = nextSignificant(piece, 0);
        if (lead >= 0 && !piece.at(lead).isWord(QLatin1String("NULL")) &&
            !piece.at(lead).isWord(QLatin1String("COMMIT"))) {
            static const char* const kDml[] = {"INSERT", "UPDATE", "DELETE", "SELECT", "MERGE"};
            bool dml = false;
            for (const char* word : kDml)
                dml = dml || piece.at(lead).isWord(QLatin1String(word));
            const QString text = trimmedJoin(piece);
            out.steps.append(
                {rewriteOne(dml ? text : QLatin1String("SELECT ") + text), param, count});
        }
        param += count;
        piece.clear();
    };
    for (qsizetype i = first + 1; i <= end; ++i) {
        const SqlToken& t = tokens.at(i);
        if (t.isSymbol(QLatin1String("(")))
            ++depth;
        else if (t.isSymbol(QLatin1String(")")))
            --depth;
        if (depth == 0 && t.isSymbol(QLatin1String(";"))) {
            flush();
            continue;
        }
        piece.append(t);
    }
    flush();
    return out;
}

namespace {

bool isComparison(const SqlToken& t) {
    static const char* const kOps[] = {"=", "<>", "!=", "<", ">", "<=", ">="};
    for (const char* op : kOps) {
        if (t.isSymbol(QLatin1String(op)))
            return true;
    }
    return false;
}

const char* converterFor(OracleRewriter::ColumnType type) {
    switch (type) {
    case OracleRewriter::ColumnType::Date:
        return "ora_implicit_date";
    case OracleRewriter::ColumnType::Number:
        return "ora_implicit_number";
    default:
        return nullptr;
    }
}

} // namespace

QHash<qsizetype, QString> OracleRewriter::implicitConversions(const QList<SqlToken>& tokens) const {
    QHash<qsizetype, QString> wraps;
    if (columnTypes_.byColumn.isEmpty())
        return wraps;
    QList<qsizetype> sig; // positions of significant tokens
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (tokens.at(i).isSignificant())
            sig.append(i);
    }
    auto at = [&](qsizetype k) -> const SqlToken* {
        return k >= 0 && k < sig.size() ? &tokens.at(sig.at(k)) : nullptr;
    };
    auto typeOfColumn = [&](const SqlToken* word) {
        return columnTypes_.byColumn.value(unquoted(*word).toLower(), ColumnType::Ambiguous);
    };
    auto mark = [&](qsizetype k, ColumnType type) {
        if (const char* f = converterFor(type))
            wraps.insert(sig.at(k), QString::fromLatin1(f));
    };
    for (qsizetype k = 0; k < sig.size(); ++k) {
        if (at(k)->type != Type::Parameter)
            continue;
        const SqlToken* p1 = at(k - 1);
        const SqlToken* p2 = at(k - 2);
        const SqlToken* n1 = at(k + 1);
        const SqlToken* n2 = at(k + 2);
        if (p1 && p2 && isComparison(*p1) &&
            (p2->type == Type::Word || p2->type == Type::QuotedIdent)) {
            mark(k, typeOfColumn(p2)); // column = ?
        } else if (p1 && p2 && p1->isWord(QLatin1String("BETWEEN")) && p2->type == Type::Word) {
            mark(k, typeOfColumn(p2));
        } else if (p1 && p2 && p1->isWord(QLatin1String("AND")) && p2->type == Type::Parameter &&
                   at(k - 3) && at(k - 3)->isWord(QLatin1String("BETWEEN")) && at(k - 4) &&
                   at(k - 4)->type == Type::Word) {
            mark(k, typeOfColumn(at(k - 4)));
        } else if (n1 && n2 && isComparison(*n1) && n2->type == Type::Word) {
            // ? = column or ? = alias.column (but not ? = function(...))
            const SqlToken* n3 = at(k + 3);
            if (n3 && n3->isSymbol(QLatin1String(".")) && at(k + 4))
                mark(k, typeOfColumn(at(k + 4)));
            else if (!n3 || !n3->isSymbol(QLatin1String("(")))
                mark(k, typeOfColumn(n2));
        }
    }
    // INSERT INTO table (c1, c2, ...) VALUES (v1, v2, ...): a bare parameter takes its column's
    // type.
    if (at(0) && at(0)->isWord(QLatin1String("INSERT")) && at(1) &&
        at(1)->isWord(QLatin1String("INTO"))) {
        qsizetype k = 2;
        QStringList table;
        while (at(k) && (at(k)->type == Type::Word || at(k)->isSymbol(QLatin1String(".")))) {
            if (at(k)->type == Type::Word)
                table.append(at(k)->text);
            ++k;
        }
        if (!at(k) || !at(k)->isSymbol(QLatin1String("(")))
            return wraps;
        const QString physical = (table.size() >= 2 && isSchema(table.first()))
                                     ? physicalName(table.mid(0, 2))
                                     : table.join(QLatin1Char('.')).toLower();
        QStringList columns;
        for (++k; at(k) && !at(k)->isSymbol(QLatin1String(")")); ++k) {
            if (at(k)->type == Type::Word || at(k)->type == Type::QuotedIdent)
                columns.append(unquoted(*at(k)).toLower());
        }
        ++k;
        if (!at(k) || !at(k)->isWord(QLatin1String("VALUES")) || !at(k + 1) ||
            !at(k + 1)->isSymbol(QLatin1String("(")))
            return wraps;
        int depth = 0;
        qsizetype position = 0;
        qsizetype valueStart = k + 2;
        for (k += 2; at(k); ++k) {
            const SqlToken* t = at(k);
            const bool close = t->isSymbol(QLatin1String(")")) && depth == 0;
            if (t->isSymbol(QLatin1String("(")))
                ++depth;
            else if (t->isSymbol(QLatin1String(")")) && depth > 0)
                --depth;
            if ((t->isSymbol(QLatin1String(",")) && depth == 0) || close) {
                if (k - valueStart == 1 && at(valueStart)->type == Type::Parameter &&
                    position < columns.size()) {
                    const QString key = physical + QLatin1Char('.') + columns.at(position);
                    wraps.remove(sig.at(valueStart));
                    mark(valueStart, columnTypes_.byTableColumn.value(key, ColumnType::Ambiguous));
                }
                ++position;
                valueStart = k + 1;
                if (close)
                    break;
            }
        }
    }
    return wraps;
}

namespace {

// Oracle's row locks: SELECT ... FOR UPDATE [OF ...] [NOWAIT | WAIT n | SKIP LOCKED], always
// the statement's last clause. SQLite has none; the transaction that runs such a statement
// holds the database's write lock instead.
void dropRowLock(QList<SqlToken>& tokens) {
    int depth = 0;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const SqlToken& t = tokens.at(i);
        if (t.isSymbol(QLatin1String("(")))
            ++depth;
        else if (t.isSymbol(QLatin1String(")")))
            --depth;
        if (depth != 0 || !t.isWord(QLatin1String("FOR")))
            continue;
        const qsizetype next = nextSignificant(tokens, i + 1);
        if (next >= 0 && tokens.at(next).isWord(QLatin1String("UPDATE"))) {
            qsizetype end = i;
            while (end > 0 && !tokens.at(end - 1).isSignificant())
                --end;
            tokens.erase(tokens.begin() + end, tokens.end());
            return;
        }
    }
}

} // namespace

QString OracleRewriter::rewriteOne(const QString& sql) const {
    QList<SqlToken> tokens = SqlTokenizer::tokenize(sql);
    dropRowLock(tokens);
    const QHash<qsizetype, QString> wraps = implicitConversions(tokens);
    QList<SqlToken> out;
    out.reserve(tokens.size() + 8);
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const SqlToken& t = tokens.at(i);
        if (t.type == Type::Parameter && wraps.contains(i)) {
            out.append(SqlToken{Type::Word,
                                wraps.value(i) + QLatin1Char('(') + t.text + QLatin1Char(')')});
            continue;
        }
        if (t.type != Type::Word) {
            out.append(t);
            continue;
        }
        const qsizetype prev = previousSignificant(tokens, i - 1);
        const bool afterDot = prev >= 0 && tokens.at(prev).isSymbol(QLatin1String("."));
        // A dotted chain: a.b or a.b.c (no blanks inside, as Oracle writes them).
        QStringList parts{t.text};
        qsizetype j = i;
        while (
            !afterDot && j + 2 < tokens.size() && tokens.at(j + 1).isSymbol(QLatin1String(".")) &&
            (tokens.at(j + 2).type == Type::Word || tokens.at(j + 2).type == Type::QuotedIdent)) {
            parts.append(unquoted(tokens.at(j + 2)));
            j += 2;
        }
        const qsizetype after = nextSignificant(tokens, j + 1);
        const bool callFollows = after >= 0 && tokens.at(after).isSymbol(QLatin1String("("));
        QString replacement;
        qsizetype consumedTo = j;
        if (parts.size() >= 2 &&
            parts.last().compare(QLatin1String("NEXTVAL"), Qt::CaseInsensitive) == 0) {
            parts.removeLast();
            replacement = QStringLiteral("nextval('%1')").arg(physicalName(parts));
        } else if (parts.size() >= 2) {
            // The longest leading run that names a host function, else schema.table[.column].
            for (qsizetype n = parts.size(); n >= 2 && replacement.isEmpty(); --n) {
                const QStringList head = parts.mid(0, n);
                if (functions_.contains(head.join(QLatin1Char('.')).toLower())) {
                    replacement = physicalName(head);
                    const bool call = n == parts.size() && callFollows;
                    if (!call)
                        replacement += QLatin1String("()");
                    if (n < parts.size())
                        replacement += QLatin1Char('.') + parts.mid(n).join(QLatin1Char('.'));
                }
            }
            if (replacement.isEmpty() && isSchema(parts.first())) {
                replacement = physicalName(parts.mid(0, 2));
                if (parts.size() > 2)
                    replacement += QLatin1Char('.') + parts.mid(2).join(QLatin1Char('.'));
            }
        } else if (!afterDot && !callFollows && t.isWord(QLatin1String("SYSDATE"))) {
            replacement = QStringLiteral("sysdate()");
        } else if (!afterDot && !callFollows && t.isWord(QLatin1String("USER"))) {
            replacement = QStringLiteral("user()");
        } else if (t.isWord(QLatin1String("MINUS"))) {
            replacement = QStringLiteral("EXCEPT");
        } else if (!afterDot && t.isWord(QLatin1String("DELETE"))) {
            // Oracle's "DELETE table WHERE": SQLite wants FROM.
            out.append(t);
            if (after >= 0 && !tokens.at(after).isWord(QLatin1String("FROM")))
                out.append(SqlToken{Type::Space, QStringLiteral(" FROM")});
            continue;
        }
        if (replacement.isEmpty()) {
            for (qsizetype k = i; k <= j; ++k)
                out.append(tokens.at(k));
        } else {
            out.append(SqlToken{Type::Word, replacement});
        }
        i = consumedTo;
    }
    return SqlTokenizer::join(out);
}

} // namespace korvo::hostdb
