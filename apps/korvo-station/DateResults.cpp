#include "DateResults.h"

#include "platform/db/Connection.h"
#include "platform/db/SqlTokenizer.h"

#include <QHash>
#include <QSet>

#include <exception>

using korvo::db::SqlToken;
using korvo::db::SqlTokenizer;

namespace {

using Tokens = QList<SqlToken>;

// What an expression yields, as far as its text tells: a column reference is asked of the
// database only where it decides (an operand of + or -, the first argument of a date function).
struct Valor {
    enum class Tipo { Data, Numero, Coluna, Outro } tipo = Tipo::Outro;
    QString coluna;
};

bool isWordOrIdent(const SqlToken& t) {
    return t.type == SqlToken::Type::Word || t.type == SqlToken::Type::QuotedIdent;
}

// Functions whose result is a date when their first argument is one.
bool preservaData(const QString& nome) {
    static const QSet<QString> nomes{
        QStringLiteral("TRUNC"),    QStringLiteral("ROUND"),    QStringLiteral("ADD_MONTHS"),
        QStringLiteral("LAST_DAY"), QStringLiteral("NEXT_DAY"), QStringLiteral("NVL"),
        QStringLiteral("COALESCE"), QStringLiteral("GREATEST"), QStringLiteral("LEAST")};
    return nomes.contains(nome);
}

// Reads one select-list item (an expression, then nothing or its alias) over the significant
// tokens of its text. Anything it does not know makes the item unreadable.
class LeitorExpressao {
public:
    LeitorExpressao(Tokens tokens, const DateResults::ColumnProbe& sonda)
        : tokens_(std::move(tokens)), sonda_(sonda) {}

    // True when the item is a date.
    bool itemEhData() {
        const Valor valor = expressao();
        if (!ok_)
            return false;
        if (pos_ < tokens_.size() && tokens_.at(pos_).isWord(QLatin1String("AS")))
            ++pos_;
        if (pos_ < tokens_.size() && isWordOrIdent(tokens_.at(pos_)))
            ++pos_;
        return pos_ == tokens_.size() && valor.tipo == Valor::Tipo::Data;
    }

    // The kind of a whole token list (an argument, a parenthesised expression); Outro when it
    // cannot be read.
    Valor valorCompleto() {
        const Valor valor = expressao();
        return ok_ && pos_ == tokens_.size() ? valor : Valor{};
    }

private:
    const SqlToken* atual() const { return pos_ < tokens_.size() ? &tokens_.at(pos_) : nullptr; }
    bool simbolo(const char* s) const { return atual() && atual()->isSymbol(QLatin1String(s)); }

    Valor resolver(const Valor& v) const {
        if (v.tipo != Valor::Tipo::Coluna)
            return v;
        return sonda_ && sonda_(v.coluna) ? Valor{Valor::Tipo::Data, {}} : Valor{};
    }

    // a + b and a - b as Oracle types them: a date plus or minus a non-date is a date, the
    // difference of two dates a number.
    Valor combinar(const Valor& a, bool soma, const Valor& b) const {
        const Valor x = resolver(a);
        const Valor y = resolver(b);
        const bool dataX = x.tipo == Valor::Tipo::Data;
        const bool dataY = y.tipo == Valor::Tipo::Data;
        if (dataX && !dataY)
            return {Valor::Tipo::Data, {}};
        if (soma && dataY && !dataX)
            return {Valor::Tipo::Data, {}};
        if (!soma && dataX && dataY)
            return {Valor::Tipo::Numero, {}};
        return {};
    }

    Valor expressao() {
        Valor valor = termo();
        while (ok_ && (simbolo("+") || simbolo("-"))) {
            const bool soma = simbolo("+");
            ++pos_;
            valor = combinar(valor, soma, termo());
        }
        return valor;
    }

    Valor termo() {
        Valor valor = primario();
        while (ok_ && (simbolo("*") || simbolo("/") || simbolo("||"))) {
            ++pos_;
            primario();
            valor = {};
        }
        return valor;
    }

    // The tokens up to the parenthesis that closes the one just passed, split at its top-level
    // commas; the position ends after it.
    QList<Tokens> argumentos() {
        QList<Tokens> lista{{}};
        int nivel = 0;
        for (; pos_ < tokens_.size(); ++pos_) {
            const SqlToken& t = tokens_.at(pos_);
            if (t.isSymbol(QLatin1String("(")))
                ++nivel;
            if (t.isSymbol(QLatin1String(")")) && nivel-- == 0) {
                ++pos_;
                return lista;
            }
            if (nivel == 0 && t.isSymbol(QLatin1String(",")))
                lista.append(Tokens());
            else
                lista.last().append(t);
        }
        ok_ = false;
        return lista;
    }

    Valor valorDe(const Tokens& tokens) const {
        return LeitorExpressao(tokens, sonda_).valorCompleto();
    }

    Valor funcao(const QString& nome) {
        ++pos_; // "("
        const QList<Tokens> args = argumentos();
        if (nome == QLatin1String("TO_DATE"))
            return {Valor::Tipo::Data, {}};
        if (preservaData(nome) && !args.first().isEmpty())
            return resolver(valorDe(args.first())).tipo == Valor::Tipo::Data
                       ? Valor{Valor::Tipo::Data, {}}
                       : Valor{};
        return {};
    }

    // CASE ... END, nested ones included.
    void pularCase() {
        int nivel = 0;
        for (; pos_ < tokens_.size(); ++pos_) {
            if (tokens_.at(pos_).isWord(QLatin1String("CASE")))
                ++nivel;
            else if (tokens_.at(pos_).isWord(QLatin1String("END")) && --nivel == 0) {
                ++pos_;
                return;
            }
        }
        ok_ = false;
    }

    Valor nome() {
        QString texto = tokens_.at(pos_++).text;
        while (simbolo(".") && pos_ + 1 < tokens_.size() && isWordOrIdent(tokens_.at(pos_ + 1))) {
            texto += QLatin1Char('.') + tokens_.at(pos_ + 1).text;
            pos_ += 2;
        }
        if (!simbolo("("))
            return {Valor::Tipo::Coluna, texto};
        if (!texto.contains(QLatin1Char('.')))
            return funcao(texto.toUpper());
        ++pos_; // a package's function: its result is not told
        argumentos();
        return {};
    }

    Valor primario() {
        const SqlToken* t = atual();
        if (!t) {
            ok_ = false;
            return {};
        }
        if (t->isSymbol(QLatin1String("("))) {
            ++pos_;
            const QList<Tokens> dentro = argumentos();
            return dentro.size() == 1 ? valorDe(dentro.first()) : Valor{};
        }
        if (t->isSymbol(QLatin1String("-")) || t->isSymbol(QLatin1String("+"))) {
            ++pos_;
            primario();
            return {};
        }
        if (t->type == SqlToken::Type::Number) {
            ++pos_;
            return {Valor::Tipo::Numero, {}};
        }
        if (t->type == SqlToken::Type::String) {
            ++pos_;
            return {};
        }
        if (t->isWord(QLatin1String("SYSDATE")) || t->isWord(QLatin1String("CURRENT_DATE"))) {
            ++pos_;
            return {Valor::Tipo::Data, {}};
        }
        if (t->isWord(QLatin1String("DATE")) && pos_ + 1 < tokens_.size() &&
            tokens_.at(pos_ + 1).type == SqlToken::Type::String) {
            pos_ += 2; // DATE '2026-12-15'
            return {Valor::Tipo::Data, {}};
        }
        if (t->isWord(QLatin1String("NULL"))) {
            ++pos_;
            return {};
        }
        if (t->isWord(QLatin1String("CASE"))) {
            pularCase();
            return {};
        }
        if (isWordOrIdent(*t))
            return nome();
        ok_ = false;
        return {};
    }

    Tokens tokens_;
    const DateResults::ColumnProbe& sonda_;
    qsizetype pos_ = 0;
    bool ok_ = true;
};

// The parts of a SELECT: the items of its select list, and the statement from its FROM on up to
// what a wrapping SELECT cannot take (ORDER BY, a set operator, FOR UPDATE).
struct Partes {
    QList<Tokens> itens;
    QString resto;
    bool ok = false;
};

Partes partes(const QString& sql) {
    Partes p;
    const Tokens todos = SqlTokenizer::tokenize(sql);
    qsizetype i = 0;
    auto proximo = [&] {
        while (i < todos.size() && !todos.at(i).isSignificant())
            ++i;
    };
    proximo();
    if (i == todos.size() || !todos.at(i).isWord(QLatin1String("SELECT")))
        return p;
    ++i;
    proximo();
    if (i < todos.size() &&
        (todos.at(i).isWord(QLatin1String("DISTINCT")) ||
         todos.at(i).isWord(QLatin1String("ALL")) || todos.at(i).isWord(QLatin1String("UNIQUE"))))
        ++i;
    p.itens.append(Tokens());
    int nivel = 0;
    for (; i < todos.size(); ++i) {
        const SqlToken& t = todos.at(i);
        if (!t.isSignificant())
            continue;
        if (nivel == 0 && t.isWord(QLatin1String("FROM")))
            break;
        if (t.isSymbol(QLatin1String("(")))
            ++nivel;
        else if (t.isSymbol(QLatin1String(")")))
            --nivel;
        if (nivel == 0 && t.isSymbol(QLatin1String(",")))
            p.itens.append(Tokens());
        else
            p.itens.last().append(t);
    }
    static const char* const kFim[] = {"ORDER", "UNION", "INTERSECT", "MINUS", "FOR"};
    Tokens resto;
    nivel = 0;
    for (; i < todos.size(); ++i) {
        const SqlToken& t = todos.at(i);
        if (t.isSymbol(QLatin1String("(")))
            ++nivel;
        else if (t.isSymbol(QLatin1String(")")))
            --nivel;
        bool fim = nivel == 0 && t.isSymbol(QLatin1String(";"));
        for (const char* palavra : kFim)
            fim = fim || (nivel == 0 && t.isWord(QLatin1String(palavra)));
        if (fim)
            break;
        resto.append(t);
    }
    p.resto = SqlTokenizer::join(resto);
    for (const Tokens& item : std::as_const(p.itens))
        if (item.isEmpty() || (item.size() == 1 && item.first().isSymbol(QLatin1String("*"))))
            return p;
    p.ok = true;
    return p;
}

} // namespace

QList<bool> DateResults::dateItems(const QString& sql, const ColumnProbe& isDateColumn) {
    const Partes p = partes(sql);
    if (!p.ok)
        return {};
    QList<bool> datas;
    for (const Tokens& item : p.itens)
        datas.append(LeitorExpressao(item, isDateColumn).itemEhData());
    return datas;
}

QList<bool> DateResults::find(korvo::db::Connection& connection, const QString& sql,
                              const korvo::db::StatementResult& result) {
    QList<bool> datas(result.columns.size(), false);
    bool algumNumero = false;
    for (qsizetype c = 0; c < result.columns.size(); ++c) {
        datas[c] = result.columns.at(c).kind == korvo::db::ColumnKind::DateTime;
        algumNumero = algumNumero || result.columns.at(c).kind == korvo::db::ColumnKind::Numeric;
    }
    if (!algumNumero)
        return datas;
    const QString resto = partes(sql).resto;
    QHash<QString, bool> sondadas;
    // A column reference is a date when the database, asked for it alone over the same FROM,
    // declares it DATE; the statement returns no row.
    const ColumnProbe sonda = [&](const QString& coluna) {
        auto it = sondadas.constFind(coluna);
        if (it != sondadas.constEnd())
            return *it;
        bool data = false;
        try {
            const korvo::db::StatementResult r = connection.run(
                QStringLiteral("SELECT * FROM (SELECT %1 %2) WHERE 1 = 0").arg(coluna, resto), {});
            data =
                r.columns.size() == 1 && r.columns.first().kind == korvo::db::ColumnKind::DateTime;
        } catch (const std::exception&) {
            data = false; // not a column of the FROM (an alias, a function): not told
        }
        sondadas.insert(coluna, data);
        return data;
    };
    const QList<bool> itens = dateItems(sql, sonda);
    if (itens.size() != result.columns.size())
        return datas;
    for (qsizetype c = 0; c < datas.size(); ++c)
        datas[c] = datas.at(c) ||
                   (itens.at(c) && result.columns.at(c).kind == korvo::db::ColumnKind::Numeric);
    return datas;
}
