#include "hostdb/HostPackages.h"

#include "hostdb/SessionState.h"
#include "hostdb/SqliteStatement.h"
#include "platform/OleDate.h"
#include "platform/TextFormat.h"
#include "platform/db/DatabaseError.h"

#include <QLoggingCategory>
#include <QRegularExpression>

#include <sqlite3.h>

#include <array>
#include <cmath>
#include <iterator>
#include <new>
#include <stdexcept>
#include <utility>

Q_LOGGING_CATEGORY(lcHostPackages, "korvo.hostdb.packages", QtWarningMsg)

namespace korvo::hostdb {

namespace {

// An error the stand-in reports to the statement that called it.
class PackageError : public std::runtime_error {
public:
    explicit PackageError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

SessionState& defaultSession() {
    static SessionState session;
    return session;
}

// One call of a stand-in: its arguments, its result and the connection it runs on.
class Call {
public:
    Call(sqlite3_context* context, sqlite3_value** argv) : context_(context), argv_(argv) {}

    SessionState& session() const {
        return *static_cast<SessionState*>(sqlite3_user_data(context_));
    }
    sqlite3* db() const { return sqlite3_context_db_handle(context_); }
    StatementCache* statements() const { return session().statements; }

    bool isNull(int i) const { return sqlite3_value_type(argv_[i]) == SQLITE_NULL; }

    // A number as Oracle converts it: a text in the session's decimal format is accepted.
    double number(int i) const {
        switch (sqlite3_value_type(argv_[i])) {
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
            return sqlite3_value_double(argv_[i]);
        case SQLITE_TEXT: {
            QString value = TextFormat::trim(text(i));
            if (session().decimalSeparator != QLatin1Char('.'))
                value.replace(session().decimalSeparator, QLatin1Char('.'));
            bool ok = false;
            const double result = value.toDouble(&ok);
            if (ok)
                return result;
            break;
        }
        default:
            break;
        }
        throw PackageError(QStringLiteral("ORA-01722: invalid number"));
    }

    double numberOr(int i, double fallback) const { return isNull(i) ? fallback : number(i); }

    // A date-time as a day number; a text in the session's date format is accepted.
    double date(int i) const {
        if (sqlite3_value_type(argv_[i]) == SQLITE_TEXT) {
            bool ok = false;
            const double days = TextFormat::parseDateTime(text(i), &ok);
            if (!ok)
                throw PackageError(
                    QStringLiteral("ORA-01861: literal does not match format string"));
            return days;
        }
        return number(i);
    }

    QString text(int i) const {
        const auto* data = reinterpret_cast<const char*>(sqlite3_value_text(argv_[i]));
        return data ? QString::fromUtf8(data, sqlite3_value_bytes(argv_[i])) : QString();
    }

    void setNull() const { sqlite3_result_null(context_); }
    void setText(const QString& value) const {
        const QByteArray utf8 = value.toUtf8();
        sqlite3_result_text(context_, utf8.constData(), static_cast<int>(utf8.size()),
                            SQLITE_TRANSIENT);
    }
    // Whole numbers come back as integers, as Oracle's NUMBER shows them.
    void setNumber(double value) const {
        if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 9e15)
            sqlite3_result_int64(context_, static_cast<sqlite3_int64>(value));
        else
            sqlite3_result_double(context_, value);
    }

private:
    sqlite3_context* context_;
    sqlite3_value** argv_;
};

QString zeroPadded(qint64 value, qsizetype width) {
    return QString::number(value).rightJustified(width, QLatin1Char('0'));
}

// ---------------------------------------------------------------------------------------------
// KORVO: session settings, company, error wording

// Stand-in: the session's number and date formats are those of the plants (1.234,56, DD/MM/YYYY).
void setNlsParameters(const Call& c) {
    c.session().decimalSeparator = QLatin1Char(',');
    c.session().groupSeparator = QLatin1Char('.');
    c.session().dateFormat = QStringLiteral("DD/MM/YYYY");
    c.setNull();
}

// Stand-in: the session's current company is kept with the connection.
void setEmpresa(const Call& c) {
    if (c.isNull(0))
        throw PackageError(QStringLiteral("ORA-06502: PL/SQL: numeric or value error"));
    c.session().empresa = c.number(0);
    c.setNull();
}

// Stand-in: the company set for this session.
void getEmpresa(const Call& c) {
    c.setNumber(c.session().empresa);
}

struct Wording {
    const char* code;
    const char* text;
};

const Wording kWordings[] = {
    {"ORA-00001", "Registro já cadastrado."},
    {"ORA-00054", "Registro em uso por outro usuário. Tente novamente."},
    {"ORA-01400", "Campo obrigatório não informado."},
    {"ORA-01403", "Nenhum registro encontrado."},
    {"ORA-01407", "Campo obrigatório não informado."},
    {"ORA-01722", "Número inválido."},
    {"ORA-01830", "Data inválida."},
    {"ORA-01861", "Data inválida."},
    {"ORA-02291", "Registro relacionado não encontrado."},
    {"ORA-02292", "Registro possui dependentes e não pode ser excluído."},
    {"ORA-03113", "A conexão com o banco de dados foi perdida."},
    {"ORA-03114", "Sem conexão com o banco de dados."},
    {"ORA-12899", "Valor maior que o tamanho do campo."},
};

// The embedded database's own constraint messages stand for the Oracle errors they match.
struct SqliteEquivalent {
    const char* fragment;
    const char* code;
};

const SqliteEquivalent kSqliteEquivalents[] = {
    {"UNIQUE constraint failed", "ORA-00001"},
    {"NOT NULL constraint failed", "ORA-01400"},
    {"FOREIGN KEY constraint failed", "ORA-02291"},
    {"database is locked", "ORA-00054"},
};

// Stand-in: an application error (ORA-20000 to ORA-20999) shows its own text; a known database
// error gets a short wording followed by its code; any other message comes back unchanged.
void mensagemErro(const Call& c) {
    if (c.isNull(0)) {
        c.setNull();
        return;
    }
    const QString message = c.text(0);
    static const QRegularExpression application(QStringLiteral("ORA-20\\d{3}: *([^\\r\\n]*)"));
    const QRegularExpressionMatch match = application.match(message);
    if (match.hasMatch()) {
        const QString own = TextFormat::trim(match.captured(1));
        if (!own.isEmpty()) {
            c.setText(own);
            return;
        }
    }
    QString code;
    static const QRegularExpression oracle(QStringLiteral("ORA-\\d{5}"));
    const QRegularExpressionMatch oracleMatch = oracle.match(message);
    if (oracleMatch.hasMatch()) {
        code = oracleMatch.captured(0);
    } else {
        for (const SqliteEquivalent& e : kSqliteEquivalents) {
            if (message.contains(QLatin1String(e.fragment), Qt::CaseInsensitive)) {
                code = QLatin1String(e.code);
                break;
            }
        }
    }
    for (const Wording& w : kWordings) {
        if (code == QLatin1String(w.code)) {
            c.setText(QStringLiteral("%1 (%2)").arg(QString::fromUtf8(w.text), code));
            return;
        }
    }
    c.setText(message);
}

// ---------------------------------------------------------------------------------------------
// KORVO_PCP: production orders, lines, scales, separation lots

// The newest start/stop history row of an order; empty when the order was never started.
QString newestHistory(const Call& c, double idTabelaPcp, bool* found) {
    SqliteStatement st(c.statements(), c.db(),
                       "SELECT situacao_historico FROM korvo_pcp__historico_horas_tabela_pcp "
                       "WHERE id_tabela_pcp = ? "
                       "ORDER BY data_hora_inicio DESC, id_historico_horas_tabela_pcp DESC "
                       "LIMIT 1");
    st.bindDouble(1, idTabelaPcp);
    *found = st.stepRow();
    return *found ? st.columnText(0) : QString();
}

// Stand-in: the order's state from its newest history row ('A' started and 'S' resumed are
// "Iniciada", 'P' "Pausada", 'F' "Finalizada"); "Não Iniciada" without history.
void situacaoTabelaPcp(const Call& c) {
    if (c.isNull(0)) {
        c.setNull();
        return;
    }
    bool found = false;
    const QString state = newestHistory(c, c.number(0), &found);
    if (state == QLatin1String("A") || state == QLatin1String("S"))
        c.setText(QStringLiteral("Iniciada"));
    else if (state == QLatin1String("P"))
        c.setText(QStringLiteral("Pausada"));
    else if (state == QLatin1String("F"))
        c.setText(QStringLiteral("Finalizada"));
    else
        c.setText(QStringLiteral("Não Iniciada"));
}

// Stand-in: situacao_historico of the order's newest history row, NULL without history.
void situacaoHistorico(const Call& c) {
    if (c.isNull(0)) {
        c.setNull();
        return;
    }
    bool found = false;
    const QString state = newestHistory(c, c.number(0), &found);
    if (!found || state.isEmpty())
        c.setNull();
    else
        c.setText(state);
}

// Stand-in: an order is visible ('S') while it exists, is not concluded and belongs to the line
// asked about (or to no line); otherwise 'N'. The shift kind letter does not change the answer.
void visualizaOpTurno(const Call& c) {
    if (c.isNull(0)) {
        c.setNull();
        return;
    }
    SqliteStatement st(c.statements(), c.db(),
                       "SELECT situacao, id_linha_producao FROM korvo_pcp__tabela_pcp "
                       "WHERE id_tabela_pcp = ?");
    st.bindDouble(1, c.number(0));
    if (!st.stepRow() || st.columnText(0) == QLatin1String("C")) {
        c.setText(QStringLiteral("N"));
        return;
    }
    const bool otherLine = !c.isNull(1) && !st.columnIsNull(1) && st.columnDouble(1) != c.number(1);
    c.setText(otherLine ? QStringLiteral("N") : QStringLiteral("S"));
}

// Stand-in: stores the serial port found for a scale item.
void setarPortaSerialBalanca(const Call& c) {
    if (c.isNull(0))
        throw PackageError(QStringLiteral("ORA-20001: Item de balança não informado."));
    const double item = c.number(0);
    SqliteStatement st(c.statements(), c.db(),
                       "UPDATE korvo_pcp__parametro_balanca_item SET porta = ? "
                       "WHERE id_parametro_balanca_item = ?");
    if (c.isNull(1))
        st.bindNull(1);
    else
        st.bindText(1, TextFormat::trim(c.text(1)));
    st.bindDouble(2, item);
    st.stepDone();
    if (sqlite3_changes(c.db()) == 0) {
        throw PackageError(QStringLiteral("ORA-20001: Item de balança %1 não encontrado.")
                               .arg(TextFormat::formatGeneral(item)));
    }
    qCDebug(lcHostPackages) << "scale item" << item << "port" << c.text(1);
    c.setNull();
}

// Stand-in: the printed code of a separation lot. The destination's mask takes DD, MM, YYYY or
// AAAA, YY or AA from the lot date, a run of S for the lot sequence and a run of P for the
// product code (both zero-padded to the run's length); other characters are copied. Without a
// mask the code is the date as DDMMYY followed by the sequence in three digits.
void etiquetaLote(const Call& c) {
    if (c.isNull(0) || c.isNull(2)) {
        c.setNull();
        return;
    }
    const QDate date = OleDate::toDate(c.date(0));
    const auto product = static_cast<qint64>(std::llround(c.numberOr(1, 0)));
    const auto sequence = static_cast<qint64>(std::llround(c.number(2)));
    const QString mask =
        c.isNull(3) || c.text(3).isEmpty() ? QStringLiteral("DDMMYYSSS") : c.text(3);
    QString out;
    qsizetype i = 0;
    while (i < mask.size()) {
        const QStringView rest = QStringView(mask).mid(i);
        if (rest.startsWith(u"YYYY") || rest.startsWith(u"AAAA")) {
            out += zeroPadded(date.year(), 4);
            i += 4;
        } else if (rest.startsWith(u"YY") || rest.startsWith(u"AA")) {
            out += zeroPadded(date.year() % 100, 2);
            i += 2;
        } else if (rest.startsWith(u"DD")) {
            out += zeroPadded(date.day(), 2);
            i += 2;
        } else if (rest.startsWith(u"MM")) {
            out += zeroPadded(date.month(), 2);
            i += 2;
        } else if (rest.front() == u'S' || rest.front() == u'P') {
            const QChar letter = rest.front();
            qsizetype run = 0;
            while (run < rest.size() && rest.at(run) == letter)
                ++run;
            out += zeroPadded(letter == u'S' ? sequence : product, run);
            i += run;
        } else {
            out += rest.front();
            ++i;
        }
    }
    c.setText(out);
}

// ---------------------------------------------------------------------------------------------
// KORVO_VEN: package weight, layout usage

// Stand-in: gross weight of a package of the product: net weight + volumes x the tare given
// (or, when it is not above 0, the packaging's weight) + pieces x the inner plastic bag's
// weight when the packaging uses one. The product is its key (sequencial_produto); a product
// code is accepted when no key matches. Rounded to grams; NULL for an unknown product.
void pesoBrutoProduto(const Call& c) {
    if (c.isNull(0)) {
        c.setNull();
        return;
    }
    const double product = c.number(0);
    const double net = c.numberOr(1, 0);
    const double pieces = c.numberOr(2, 0);
    const double volumes = c.numberOr(3, 1);
    const double tare = c.numberOr(4, 0);
    const char* const lookups[] = {
        "SELECT e.peso, e.utiliza_embalagem_plastica, e.peso_embalagem_plastica "
        "FROM korvo_ven__produto p LEFT JOIN korvo_ven__embalagem e "
        "ON e.id_embalagem = p.id_embalagem WHERE p.sequencial_produto = ?",
        "SELECT e.peso, e.utiliza_embalagem_plastica, e.peso_embalagem_plastica "
        "FROM korvo_ven__produto p LEFT JOIN korvo_ven__embalagem e "
        "ON e.id_embalagem = p.id_embalagem WHERE p.codigo_produto = ?",
    };
    for (const char* sql : lookups) {
        SqliteStatement st(c.statements(), c.db(), sql);
        st.bindDouble(1, product);
        if (!st.stepRow())
            continue;
        const double packaging = tare > 0 ? tare : st.columnDouble(0);
        const double plastic = st.columnInt(1) == 1 ? pieces * st.columnDouble(2) : 0;
        const double gross = net + volumes * packaging + plastic;
        c.setNumber(std::round(gross * 1000.0) / 1000.0);
        return;
    }
    c.setNull();
}

// Looked up before the update: an update that changes nothing still takes the write lock.
bool layoutUsadoNoDia(const Call& c, double dia) {
    SqliteStatement st(c.statements(), c.db(),
                       "SELECT 1 FROM korvo_ven__layout_exp "
                       "WHERE id_layout_exp = ?2 AND data_utilizacao IS NOT ?1");
    st.bindDouble(1, dia);
    st.bindDouble(2, c.number(0));
    return !st.stepRow();
}

// Stand-in: records the day a layout was last used; an unknown layout changes nothing. Labels
// of a day already recorded write nothing, so a box's label costs no disk commit for it.
void setarDataUtilizacao(const Call& c) {
    if (c.isNull(0)) {
        c.setNull();
        return;
    }
    const double dia = std::floor(c.session().sysdate());
    if (!layoutUsadoNoDia(c, dia)) {
        SqliteStatement st(c.statements(), c.db(),
                           "UPDATE korvo_ven__layout_exp SET data_utilizacao = ?1 "
                           "WHERE id_layout_exp = ?2 AND data_utilizacao IS NOT ?1");
        st.bindDouble(1, dia);
        st.bindDouble(2, c.number(0));
        st.stepDone();
    }
    c.setNull();
}

// ---------------------------------------------------------------------------------------------
// KORVO_FIS: accounting inconsistencies

// Stand-in: moves the postings the accounting engine rejected into the inconsistency table
// that the report lists.
void gravaInconsistencia(const Call& c) {
    SqliteStatement copy(c.statements(), c.db(),
                         "INSERT INTO korvo_fis__inconsistencia_contabilizacao "
                         "(codigo_empresa, data, chave, especie, documento, descricao_erro) "
                         "SELECT codigo_empresa, data, chave, especie, documento, descricao_erro "
                         "FROM korvo_fis__inconsistencia_contab_pendente");
    copy.stepDone();
    SqliteStatement clear(c.statements(), c.db(),
                          "DELETE FROM korvo_fis__inconsistencia_contab_pendente");
    clear.stepDone();
    c.setNull();
}

// Stand-in: empties the inconsistency table after the report.
void zeraInconsistencia(const Call& c) {
    SqliteStatement clear(c.statements(), c.db(),
                          "DELETE FROM korvo_fis__inconsistencia_contabilizacao");
    clear.stepDone();
    c.setNull();
}

// ---------------------------------------------------------------------------------------------
// Registration

using Body = void (*)(const Call&);

struct Package {
    const char* name;
    int minArgs;
    int maxArgs;
    bool deterministic;
    Body body;
};

const Package kPackages[] = {
    {"korvo.set_nls_parameters", 0, 0, false, &setNlsParameters},
    {"korvo.pkg_korvo.set_empresa", 1, 1, false, &setEmpresa},
    {"korvo.pkg_korvo.get_empresa", 0, 0, false, &getEmpresa},
    {"korvo.pkg_erro.mensagem_erro", 1, 1, true, &mensagemErro},
    {"korvo_pcp.pkg_historico_horas_tabela_pcp.situacao_tabela_pcp", 1, 1, false,
     &situacaoTabelaPcp},
    {"korvo_pcp.pkg_historico_horas_tabela_pcp.situacao_historico", 1, 1, false,
     &situacaoHistorico},
    {"korvo_pcp.pkg_linha_producao.visualizaopturno", 3, 3, false, &visualizaOpTurno},
    {"korvo_pcp.pkg_parametro_balanca_item.setar_porta_serial_balanca", 2, 2, false,
     &setarPortaSerialBalanca},
    {"korvo_pcp.pkg_lote_separacao.etiqueta_lote", 4, 4, true, &etiquetaLote},
    {"korvo_ven.peso_bruto_produto", 5, 5, false, &pesoBrutoProduto},
    {"korvo_ven.pkg_layout_exp.setar_data_utilizacao", 1, 1, false, &setarDataUtilizacao},
    {"korvo_fis.pkg_inconsistencia_contabil.grava_inconsistencia", 0, 0, false,
     &gravaInconsistencia},
    {"korvo_fis.pkg_inconsistencia_contabil.zera_inconsistencia", 0, 0, false, &zeraInconsistencia},
};

template <std::size_t Index> void invoke(sqlite3_context* context, int argc, sqlite3_value** argv) {
    const Package& package = kPackages[Index];
    try {
        if (argc < package.minArgs || argc > package.maxArgs) {
            throw PackageError(
                QStringLiteral("PLS-00306: wrong number or types of arguments in call to '%1'")
                    .arg(QString::fromLatin1(package.name).toUpper()));
        }
        package.body(Call(context, argv));
    } catch (const PackageError& e) {
        sqlite3_result_error(context, e.what(), -1);
    } catch (const db::DatabaseError& e) {
        const QString message =
            QStringLiteral("%1: %2").arg(QString::fromLatin1(package.name).toUpper(), e.message());
        sqlite3_result_error(context, message.toUtf8().constData(), -1);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(context);
    }
}

using Entry = void (*)(sqlite3_context*, int, sqlite3_value**);

template <std::size_t... I>
constexpr std::array<Entry, sizeof...(I)> entries(std::index_sequence<I...>) {
    return {&invoke<I>...};
}

constexpr std::size_t kCount = std::size(kPackages);
constexpr std::array<Entry, kCount> kEntries = entries(std::make_index_sequence<kCount>());

} // namespace

const QStringList& HostPackages::names() {
    static const QStringList list = [] {
        QStringList out;
        for (const Package& p : kPackages)
            out.append(QString::fromLatin1(p.name));
        return out;
    }();
    return list;
}

void HostPackages::registerAll(sqlite3* db, SessionState* session) {
    void* state = session != nullptr ? session : &defaultSession();
    for (std::size_t i = 0; i < kCount; ++i) {
        const Package& p = kPackages[i];
        const QByteArray name = QByteArray(p.name).replace('.', "__");
        const int flags = SQLITE_UTF8 | (p.deterministic ? SQLITE_DETERMINISTIC : 0);
        // Any number of arguments reaches the body, which names the procedure in its error.
        const int rc = sqlite3_create_function_v2(db, name.constData(), -1, flags, state,
                                                  kEntries[i], nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            throw std::runtime_error(std::string("registering ") + p.name + ": " +
                                     sqlite3_errstr(rc));
    }
}

} // namespace korvo::hostdb
