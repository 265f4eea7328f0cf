#include "JanelaTeste.h"

#include <QComboBox>

namespace {

using TituloJanela = JanelaTeste;

// The window's caption names Asuan when the first line of its list (by description) is an Asuan
// line; the serial caption for any other first line is ShowsTheStationReadyToStart's.
TEST_F(TituloJanela, AsuanCaptionWhenTheFirstLineIsAsuans) {
    executarSql(QStringLiteral("UPDATE korvo_pcp.linha_producao SET descricao = 'A ESTEIRA ASUAN "
                               "- CORTES' WHERE id_linha_producao = 1"));
    criarJanela(&avisos);
    mostrar();
    EXPECT_EQ(janela->DBLookupComboBox1->currentText(), QStringLiteral("A ESTEIRA ASUAN - CORTES"));
    EXPECT_EQ(janela->windowTitle(), QStringLiteral("Produção Automática - Asuan"));
}

} // namespace
