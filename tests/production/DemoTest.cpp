#include "ProducaoTeste.h"

#include "production/TabelaErros.h"

using korvo::production::CodigoErro;
using korvo::production::TabelaErros;

namespace {

using Demo = ProducaoTeste;

// The demo plant's boxes pass the production steps on every automated line, and its export
// boxes are either stored or pulled as samples.
TEST_F(Demo, TheDemoBoxesAreAccepted) {
    struct Produto {
        int primeira; // pre-label n of the product's first box
        int gramas;
        int pecas;
    } produtos[] = {
        {1, 20800, 4},   // Picanha: net 20 kg
        {7, 21000, 4},   // Contra-filé: net 20.75 kg with its bag
        {13, 10500, 12}, // Fígado: net 10 kg
        {19, 20800, 4},  // Acém at its standard 20 kg
    };
    for (int linha = 1; linha <= 4; ++linha) {
        estacao->escolherLinha(linha);
        for (const Produto& produto : produtos) {
            for (int n = produto.primeira; n < produto.primeira + 6; ++n) {
                const int preEtiqueta = linha * 10000 + n;
                SCOPED_TRACE(preEtiqueta);
                EXPECT_TRUE(processar(preEtiqueta, produto.pecas, produto.gramas + n * 10));
                EXPECT_EQ(ciclo->vERRO, QString());
            }
        }
    }
    EXPECT_EQ(contar(QStringLiteral("select count(*) from korvo_pcp.lote_entrada")), 96);
    EXPECT_TRUE(avisos.calls().isEmpty());
}

TEST_F(Demo, TheExportBoxesAreStoredOrSampled) {
    estacao->escolherLinha(3);
    int amostras = 0;
    for (int n = 31; n <= 42; ++n) {
        agora += 1.0 / 1440;
        SCOPED_TRACE(n);
        if (!processar(30000 + n, 4, 20800 + n * 20)) {
            EXPECT_EQ(ciclo->vERRO, TabelaErros::texto(CodigoErro::ERROR_0020));
            ++amostras;
        }
    }
    EXPECT_GE(amostras, 2);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from korvo_pcp.lote_entrada")), 12 - amostras);
}

} // namespace
