#include "LabelsTestSupport.h"

#include "labels/LayoutColunasFixas.h"
#include "labels/ModeloZpl.h"
#include "platform/db/ParsedSql.h"
#include "platform/db/Query.h"

#include <QRegularExpression>

#include <random>

using korvo::Variant;
using korvo::db::ColumnInfo;
using korvo::db::ColumnKind;
using korvo::db::ParsedSql;
using namespace korvo::labels;
using namespace korvo::labels::test;

namespace {

// Random texts rich in what matters to templates and statements.
class Aleatorio {
public:
    explicit Aleatorio(unsigned semente) : gerador_(semente) {}

    int inteiro(int de, int ate) { return std::uniform_int_distribution<int>(de, ate)(gerador_); }

    QString texto(int maximo) {
        static const QStringList pedacos = {
            "<<", ">>", "<", ">",    "UNICODE ", "'",    "\"", "''",   ":", "::", "--",
            "/*", "*/", ";", ",",    "(",        ")",    " ",  "\r\n", "A", "b",  "_",
            "X1", "á",  "€", "4F00", "SELECT",   "FROM", "\t", "0",    "9"};
        QString t;
        const int partes = inteiro(0, maximo);
        for (int i = 0; i < partes; ++i)
            t += pedacos.at(inteiro(0, static_cast<int>(pedacos.size()) - 1));
        return t;
    }

    Variant valor() {
        switch (inteiro(0, 4)) {
        case 0:
            return Variant::null();
        case 1:
            return Variant(inteiro(-1000, 1000) / 8.0);
        case 2:
            return Variant::dateTime(46000 + inteiro(0, 1000) / 4.0);
        default:
            return Variant(texto(6));
        }
    }

private:
    std::mt19937 gerador_;
};

// The statement with every literal and quoted identifier replaced by a marker.
QString esqueleto(const QString& sql) {
    QString saida;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (c != QLatin1Char('\'') && c != QLatin1Char('"')) {
            saida += c;
            continue;
        }
        ++i;
        while (i < sql.size()) {
            if (sql.at(i) == c) {
                if (i + 1 < sql.size() && sql.at(i + 1) == c) {
                    i += 2;
                    continue;
                }
                break;
            }
            ++i;
        }
        saida += c == QLatin1Char('\'') ? QStringLiteral("'?'") : QStringLiteral("\"?\"");
    }
    return saida;
}

TEST(Fuzz, TemplateFillerTakesAnyTemplateAndValues) {
    Aleatorio aleatorio(20261215);
    for (int rodada = 0; rodada < 3000; ++rodada) {
        QList<ColumnInfo> colunas;
        QList<Variant> linha;
        const int total = aleatorio.inteiro(0, 5);
        bool valoresSemMarcas = true;
        for (int c = 0; c < total; ++c) {
            colunas.append({QStringLiteral("C%1").arg(c) + aleatorio.texto(1), ColumnKind::Text});
            linha.append(aleatorio.valor());
            valoresSemMarcas =
                valoresSemMarcas && !linha.last().toText().contains(QLatin1Char('<'));
        }
        QString modelo = aleatorio.texto(20);
        if (total > 0 && aleatorio.inteiro(0, 1))
            modelo += QStringLiteral("<<") + colunas.first().name + QStringLiteral(">>");
        const QString preenchido = ModeloZpl::Preencher(modelo, colunas, linha);
        if (!modelo.contains(QLatin1String("<<"))) {
            EXPECT_EQ(preenchido, modelo);
        }
        if (valoresSemMarcas && total > 0 && !colunas.first().name.contains(QLatin1Char('<'))) {
            const QString marca =
                QStringLiteral("<<") + colunas.first().name + QStringLiteral(">>");
            if (modelo.contains(marca)) {
                EXPECT_FALSE(preenchido.contains(marca, Qt::CaseInsensitive))
                    << modelo.toStdString();
            }
        }
    }
}

TEST(Fuzz, FieldContentNeverChangesTheStatementAroundIt) {
    Aleatorio aleatorio(8214);
    const ColumnKind tipos[] = {ColumnKind::Numeric, ColumnKind::DateTime, ColumnKind::Text,
                                ColumnKind::Other};
    const char* tiposCampo[] = {"C", "V", "U", "X", ""};
    for (int rodada = 0; rodada < 3000; ++rodada) {
        LayoutColunasFixas::Campo campo;
        campo.ordemRegistro = aleatorio.inteiro(-3, 40) / (aleatorio.inteiro(0, 3) ? 1.0 : 4.0);
        campo.fixo = aleatorio.inteiro(0, 2);
        campo.tipo = QString::fromLatin1(tiposCampo[aleatorio.inteiro(0, 4)]);
        campo.conteudo = aleatorio.texto(8);
        campo.formato = aleatorio.texto(4);
        campo.tamanho =
            aleatorio.inteiro(0, 3) ? Variant(aleatorio.inteiro(-5, 50) / 2.0) : Variant::null();
        campo.eliminaEspacoVazio = aleatorio.inteiro(0, 1);
        const ColumnKind tipo = tipos[aleatorio.inteiro(0, 3)];

        LayoutColunasFixas::Campo neutro = campo;
        neutro.conteudo = QStringLiteral("c");
        neutro.formato = QStringLiteral("f");
        const QString expressao = LayoutColunasFixas::MontarCampoLayout(campo, tipo);
        EXPECT_EQ(esqueleto(expressao),
                  esqueleto(LayoutColunasFixas::MontarCampoLayout(neutro, tipo)))
            << expressao.toStdString();
        EXPECT_TRUE(ParsedSql::parse(expressao).names.isEmpty()) << expressao.toStdString();
        const QString alias = expressao.mid(expressao.lastIndexOf(QStringLiteral(" AS ")) + 4);
        if (!expressao.isEmpty()) {
            EXPECT_TRUE(
                QRegularExpression(QStringLiteral("^X[0-9A-Za-z]*$")).match(alias).hasMatch())
                << alias.toStdString();
        }
    }
}

class FuzzBanco : public LabelsFixture {};

// Constants of any content come back from the database exactly as stored.
TEST_F(FuzzBanco, ConstantFieldsRunAndReturnTheirOwnText) {
    Aleatorio aleatorio(1899);
    QStringList expressoes;
    QStringList esperados;
    QHash<QString, int> aliases;
    for (int i = 0; i < 200; ++i) {
        LayoutColunasFixas::Campo campo;
        campo.ordemRegistro = 1;
        campo.tipo = QStringLiteral("C");
        campo.conteudo = QStringLiteral("k") + aleatorio.texto(10);
        expressoes.append(LayoutColunasFixas::TornarAliasUnico(
            LayoutColunasFixas::MontarCampoLayout(campo, ColumnKind::Text), aliases));
        esperados.append(campo.conteudo);
    }
    const QString dados = QStringLiteral("SELECT :NUMERO_CAIXA CAIXA FROM DUAL");
    const QString comando = LayoutColunasFixas::MontarComando(expressoes, dados);
    EXPECT_EQ(ParsedSql::parse(comando).names, QStringList{QStringLiteral("NUMERO_CAIXA")});
    korvo::db::Query query(*connection, comando);
    query.setParam(QStringLiteral("NUMERO_CAIXA"), QStringLiteral("1"));
    query.open();
    ASSERT_EQ(query.recordCount(), 1);
    ASSERT_EQ(query.columns().size(), esperados.size());
    for (qsizetype c = 0; c < esperados.size(); ++c)
        EXPECT_EQ(query.field(c).asString(), esperados.at(c)) << c;
}

} // namespace
