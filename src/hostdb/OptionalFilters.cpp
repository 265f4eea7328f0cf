#include "hostdb/OptionalFilters.h"

#include "platform/db/SqlTokenizer.h"

namespace korvo::hostdb {

using db::SqlToken;
using Type = SqlToken::Type;

OptionalFilters OptionalFilters::find(const QString& positionalSql, const QStringList& names) {
    OptionalFilters found;
    const QList<SqlToken> tokens = db::SqlTokenizer::tokenize(positionalSql);
    QList<qsizetype> sig; // significant tokens
    QList<int> markerAt;  // marker number of each significant token (-1: none)
    int marker = 0;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        found.tokens_.append(tokens.at(i).text);
        if (!tokens.at(i).isSignificant())
            continue;
        sig.append(i);
        markerAt.append(tokens.at(i).type == Type::Parameter ? marker++ : -1);
    }
    auto at = [&](qsizetype k) -> const SqlToken& { return tokens.at(sig.at(k)); };
    // ( ? = 0 OR [alias .] column = ? ), both markers the same parameter.
    for (qsizetype k = 0; k + 8 < sig.size(); ++k) {
        if (!at(k).isSymbol(QLatin1String("(")) || markerAt.at(k + 1) < 0 ||
            !at(k + 2).isSymbol(QLatin1String("=")) || !at(k + 4).isWord(QLatin1String("OR")))
            continue;
        const SqlToken& constant = at(k + 3);
        const bool number = constant.type == Type::Number && constant.text == QLatin1String("0");
        const bool text = constant.type == Type::String && constant.text == QLatin1String("'0'");
        if (!number && !text)
            continue;
        qsizetype c = k + 5;
        if (at(c).type != Type::Word)
            continue;
        if (at(c + 1).isSymbol(QLatin1String("."))) {
            if (c + 4 >= sig.size() || at(c + 2).type != Type::Word)
                continue;
            c += 2;
        }
        if (c + 3 >= sig.size() || !at(c + 1).isSymbol(QLatin1String("=")) ||
            markerAt.at(c + 2) < 0 || !at(c + 3).isSymbol(QLatin1String(")")))
            continue;
        const int first = markerAt.at(k + 1);
        const int second = markerAt.at(c + 2);
        if (first >= names.size() || second >= names.size() ||
            names.at(first).compare(names.at(second), Qt::CaseInsensitive) != 0)
            continue;
        found.filters_.append(Filter{first, text, sig.at(k + 2), sig.at(k + 4)});
    }
    return found;
}

// Whether SQLite finds the value equal to the constant, as it compares a value bound without
// affinity: a number with 0, a text with '0'.
bool OptionalFilters::isAny(const Variant& value, bool textConstant) {
    if (value.isNullOrUnassigned())
        return false;
    if (value.kind() == Variant::Kind::Text)
        return textConstant && value.toText() == QLatin1String("0");
    if (value.kind() == Variant::Kind::Bytes)
        return false;
    return !textConstant && value.toDouble() == 0;
}

quint64 OptionalFilters::mask(const QList<Variant>& values) const {
    quint64 mask = 0;
    for (qsizetype f = 0; f < filters_.size() && f < 64; ++f) {
        const Filter& filter = filters_.at(f);
        const Variant value = filter.marker < values.size() ? values.at(filter.marker) : Variant();
        if (!isAny(value, filter.textConstant))
            mask |= quint64(1) << f;
    }
    return mask;
}

QString OptionalFilters::variant(quint64 mask) {
    auto it = variants_.constFind(mask);
    if (it != variants_.constEnd())
        return *it;
    QList<QString> text = tokens_;
    for (qsizetype f = 0; f < filters_.size() && f < 64; ++f) {
        if (mask & (quint64(1) << f)) {
            text[filters_.at(f).equals] = QStringLiteral("<>");
            text[filters_.at(f).disjunction] = QStringLiteral("AND");
        }
    }
    return *variants_.insert(mask, text.join(QString()));
}

} // namespace korvo::hostdb
