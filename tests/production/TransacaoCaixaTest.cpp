#include "ProducaoTeste.h"

#include "hostdb/EmbeddedDatabase.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "production/TabelaErros.h"

#include <sqlite3.h>

using korvo::db::Connection;
using korvo::db::DatabaseError;
using korvo::db::Query;
using korvo::hostdb::EmbeddedDatabase;
using korvo::production::CicloProducao;
using korvo::production::CodigoErro;
using korvo::production::TabelaErros;

namespace {

// A box's writes as one transaction: the export box of line 3 (pre-labels 30031..., separation
// lots of 200 kg on destination 2) writes a lot, its pre-label, a stock entry, the item and a
// record; the plain box of line 1 (10001...) writes the last three.
class TransacaoCaixa : public ProducaoTeste {
protected:
    void SetUp() override {
        ProducaoTeste::SetUp();
        executar(QStringLiteral("update korvo_pcp.item_tabela_pcp set limite_minimo_peso = 1, "
                                "limite_maximo_peso = 100 where id_item_tabela_pcp = 10035"));
        executar(QStringLiteral("update korvo_pec.destino_abate set utiliza_coleta_lote = 0, "
                                "qtde_maxima_kg_lote = 200 where id_destino_abate = 2"));
    }
    EmbeddedDatabase& base() { return static_cast<EmbeddedDatabase&>(connection->backend()); }
    // What another station on the same file sees: only committed work.
    int contarDeFora(const QString& sql) {
        Connection outra(std::make_unique<EmbeddedDatabase>(caminho()));
        Query q(outra, sql);
        q.open();
        return q.field(qsizetype{0}).asInteger();
    }
    QString caminho() { return QString::fromUtf8(sqlite3_db_filename(base().handle(), "main")); }
    void sqlite(const char* sql) {
        char* erro = nullptr;
        ASSERT_EQ(sqlite3_exec(base().handle(), sql, nullptr, nullptr, &erro), SQLITE_OK) << erro;
    }
    // The box numbers the monitor announced, in order.
    QStringList numerosAnunciados() {
        QStringList numeros;
        for (const QString& linha : estacao->monitor())
            if (linha.startsWith(QStringLiteral("Gerado Numero Caixa:")))
                numeros.append(linha.mid(20));
        return numeros;
    }
};

// Everything an accepted box writes reaches the disk in one commit, before its label job
// starts: the job (and any other station) reads a complete box.
TEST_F(TransacaoCaixa, AnAcceptedBoxIsOneCommitMadeBeforeItsLabel) {
    for (const int preEtiqueta : {10001, 30031, 30032}) {
        SCOPED_TRACE(preEtiqueta);
        const auto antes = base().commits();
        int commitsNoConfirmar = -1;
        int entradasVistasDeFora = -1;
        ciclo->aoConfirmarCaixa = [&] {
            commitsNoConfirmar = static_cast<int>(base().commits() - antes);
            EXPECT_FALSE(connection->inTransaction());
            entradasVistasDeFora =
                contarDeFora(QStringLiteral("select count(*) from korvo_pcp.lote_entrada where "
                                            "id_lote_entrada = %1")
                                 .arg(ciclo->vIdLoteEntrada));
            if (preEtiqueta == 10001) {
                EXPECT_TRUE(etiquetasImpressas().isEmpty());
            }
        };
        ASSERT_TRUE(processar(preEtiqueta, 4, 20800)) << ciclo->vERRO.toStdString();
        EXPECT_EQ(commitsNoConfirmar, 1);
        EXPECT_EQ(entradasVistasDeFora, 1);
    }
    EXPECT_FALSE(etiquetasImpressas().isEmpty());
}

// A database error in the middle of a box undoes all of its writes; the cycle's error record,
// written on its own, names no stock entry, and the resent box is stored in full, with values
// of its own sequences (those drawn for the undone box are lost, never reused).
TEST_F(TransacaoCaixa, ADatabaseErrorInsideTheBoxUndoesAllOfIt) {
    sqlite("CREATE TRIGGER falha BEFORE INSERT ON korvo_pcp__producao_automatica WHEN "
           "NEW.mensagem_erro = 'Gerado Lote Entrada' BEGIN SELECT RAISE(ABORT, 'disk I/O "
           "error'); END");
    const auto antes = base().commits();
    lerCaixa(30031, QStringLiteral("04"), 20800);
    EXPECT_THROW(ciclo->ProcessarCaixa(), DatabaseError);
    EXPECT_FALSE(connection->inTransaction());
    EXPECT_EQ(base().commits(), antes);
    EXPECT_EQ(ciclo->vIdLoteEntrada, 0);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from korvo_pcp.lote_entrada")), 0);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from korvo_pcp.lote_separacao")), 0);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from korvo_pcp.pre_etiqueta where "
                                    "id_pre_etiqueta = 30031 and id_lote_separacao is null and "
                                    "peso_liquido is null")),
              1);

    ciclo->RegistrarErroProducao(CicloProducao::Registro::FalhaCiclo);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from korvo_pcp.producao_automatica where "
                                    "id_pre_etiqueta = 30031 and id_lote_entrada is null")),
              1);

    sqlite("DROP TRIGGER falha");
    ASSERT_TRUE(processar(30031, 4, 20800)) << ciclo->vERRO.toStdString();
    EXPECT_EQ(contar(QStringLiteral("select count(*) from korvo_pcp.lote_entrada")), 1);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from korvo_pcp.lote_separacao")), 1);
    const QStringList numeros = numerosAnunciados();
    ASSERT_EQ(numeros.size(), 2);
    EXPECT_NE(numeros.at(0), numeros.at(1));
    EXPECT_EQ(valor(QStringLiteral("select numero_caixa from korvo_pcp.lote_entrada")).toText(),
              numeros.at(1));
}

// The lot step writes the lot and the pre-label of a box it then refuses as a sample: those
// writes and the refusal's record are one commit, and the cycle's refusal step does not write
// the record twice.
TEST_F(TransacaoCaixa, TheLotStepsRefusalGoesWithTheLotsWrites) {
    executar(QStringLiteral("update korvo_pec.destino_abate set utiliza_coleta_lote = 1, "
                            "coleta_primeira_caixa_lote = 1 where id_destino_abate = 2"));
    const auto antes = base().commits();
    lerCaixa(30031, QStringLiteral("04"), 20800);
    EXPECT_FALSE(ciclo->ProcessarCaixa());
    EXPECT_EQ(ciclo->vERRO, TabelaErros::texto(CodigoErro::ERROR_0020));
    EXPECT_EQ(base().commits() - antes, 1u);
    const double id = ciclo->RegistrarErroProducao();
    EXPECT_EQ(base().commits() - antes, 1u);
    Query registro(*connection, QStringLiteral("select id_producao_automatica, mensagem_erro "
                                               "from korvo_pcp.producao_automatica"));
    registro.open();
    ASSERT_EQ(registro.recordCount(), 1);
    EXPECT_EQ(registro.field(QStringLiteral("id_producao_automatica")).asFloat(), id);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from korvo_pcp.pre_etiqueta where "
                                    "id_pre_etiqueta = 30031 and amostra = 'S'")),
              1);
}

} // namespace
