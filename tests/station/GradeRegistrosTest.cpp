/*
 * Sends four texts to the running station over TCP, one accepted box and three refusals, and then
 * compares the grid's rows with them. Each text has to be recorded before the next is sent,
 * because the rows are matched to the cases by position alone. The station is stopped before the
 * controller's table is refreshed and loaded into the model.
 */
#include "CicloTeste.h"

#include "production/TabelaErros.h"
#include "station/RegistrosProducaoModel.h"

#include <QTcpSocket>

using korvo::production::CodigoErro;
using korvo::production::TabelaErros;
using korvo::station::RegistrosProducaoModel;

namespace {

// Each arg call fills the lowest marker left, so the second one takes %2 and leaves "%20" as plain
// text; a third arg call would eat it. For example, 100101 and 30001 give
// "0001001010000030001R1004%20800g".
QByteArray caixa(int produto, int preEtiqueta) {
    return QStringLiteral("%1%2R1004%20800g")
        .arg(produto, 9, 10, QLatin1Char('0'))
        .arg(preEtiqueta, 10, 10, QLatin1Char('0'))
        .toLatin1();
}

// The Torfresma line's station; its equipment connects over 127.0.0.1.
class GradeRegistros : public CicloTeste {
protected:
    // The port is in the line's row before escolherLinha chooses that line.
    void SetUp() override {
        CicloTeste::SetUp();
        porta = portaLivre();
        executarSql(QStringLiteral("UPDATE korvo_pcp.linha_producao SET port_automatizacao = %1 "
                                   "WHERE id_linha_producao = 3")
                        .arg(porta));
        escolherLinha(3);
    }
    quint16 porta = 0;
};

// Every record of the day shows in the grid, newest first: a refusal whose pre-label is
// unknown, unread ("0000000000") or not even decoded shows with its product columns empty.
TEST_F(GradeRegistros, EveryRecordOfTheDayShowsInTheGrid) {
    const struct {
        QByteArray texto;
        QString mensagem;   // its beginning
        const char* serial; // empty: none
        bool produto;
    } casos[] = {
        {caixa(100101, 30001), QStringLiteral("Gerado Lote Entrada"), "30001", true},
        {caixa(100101, 0), TabelaErros::texto(CodigoErro::ERROR_0001), "0", false},
        {caixa(100101, 99999), TabelaErros::texto(CodigoErro::ERROR_0004), "", false},
        {"lixo qualquer", TabelaErros::texto(CodigoErro::ERROR_0019), "", false},
    };
    ASSERT_TRUE(iniciar()) << diagnostico();
    QTcpSocket equipamento;
    ASSERT_TRUE(esperarConexao(equipamento, porta));
    int n = 0;
    for (const auto& caso : casos) {
        equipamento.write(caso.texto + "\r\n");
        equipamento.flush();
        ASSERT_TRUE(esperarRegistros(++n)) << caso.texto.toStdString() << "\n" << diagnostico();
    }
    parar();

    controller->btnatualizarClick();
    RegistrosProducaoModel grade;
    grade.carregar(controller->MainTable());
    ASSERT_EQ(grade.totalRegistros(), n);
    for (int i = 0; i < n; ++i) {
        // Newest first turns the sending order round: with four records, row 0 is casos[3], the
        // undecodable text, and row 3 is casos[0], the accepted box.
        const auto& caso = casos[n - 1 - i];
        SCOPED_TRACE(caso.texto.toStdString());
        EXPECT_TRUE(grade.valor(i, QStringLiteral("mensagem")).toText().startsWith(caso.mensagem));
        // A null value reads as empty text, so "" stands for no pre-label, while an unread one is
        // kept as the number 0.
        EXPECT_EQ(grade.valor(i, QStringLiteral("id_pre_etiqueta")).toText(),
                  QLatin1String(caso.serial));
        EXPECT_EQ(grade.valor(i, QStringLiteral("codigo_produto")).isNull(), !caso.produto);
        EXPECT_EQ(grade.valor(i, QStringLiteral("descproduto")).isNull(), !caso.produto);
        EXPECT_EQ(grade.valor(i, QStringLiteral("peso_liquido")).isNull(), !caso.produto);
        EXPECT_EQ(grade.valor(i, QStringLiteral("id_linha_producao")).toInt64(), 3);
    }
}

} // namespace
