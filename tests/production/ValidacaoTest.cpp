#include "ProducaoTeste.h"

#include "production/TabelaErros.h"

using korvo::production::CodigoErro;
using korvo::production::TabelaErros;

namespace {

using Validacao = ProducaoTeste;

QString erro(CodigoErro codigo) {
    return TabelaErros::texto(codigo);
}

// Picanha on line 1: item 10011, box tare 0.8 kg, gross weight 20.8 kg.
TEST_F(Validacao, WeightLimitsFromTheItemOrTheGrossWeightAreInclusive) {
    struct Caso {
        double minimo; // the item's limits (0: none)
        double maximo;
        double bruto; // the product's gross weight
        int gramas;
        double limiteMinimo;
        double limiteMaximo;
        QString erro;
    } casos[] = {
        {7, 17, 20.8, 7800, 7, 17, {}}, // net 7.000
        {7, 17, 20.8, 7799, 7, 17, erro(CodigoErro::ERROR_0008)},
        {7, 17, 20.8, 17800, 7, 17, {}}, // net 17.000
        {7, 17, 20.8, 17801, 7, 17, erro(CodigoErro::ERROR_0009)},
        {8.3, 17, 20.8, 9100, 8.3, 17, {}}, // 9.1 - 0.8 is not 8.3 in floating point
        {0, 0, 10, 7800, 7, 17, {}},        // 70 % and 170 % of 10 kg
        {0, 0, 10, 7799, 7, 17, erro(CodigoErro::ERROR_0008)},
        {0, 0, 10, 17801, 7, 17, erro(CodigoErro::ERROR_0009)},
        {0, 12, 10, 7000, 7, 12, erro(CodigoErro::ERROR_0008)}, // each limit on its own
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.gramas);
        executar(QStringLiteral("update korvo_pcp.item_tabela_pcp set limite_minimo_peso = %1, "
                                "limite_maximo_peso = %2 where id_item_tabela_pcp = 10011")
                     .arg(caso.minimo)
                     .arg(caso.maximo));
        executar(QStringLiteral(
                     "update korvo_ven.produto set peso_bruto = %1 where sequencial_produto = 1001")
                     .arg(caso.bruto));
        processar(10001, 4, caso.gramas);
        EXPECT_DOUBLE_EQ(ciclo->peso_minimo, caso.limiteMinimo);
        EXPECT_DOUBLE_EQ(ciclo->peso_maximo, caso.limiteMaximo);
        EXPECT_EQ(ciclo->vERRO, caso.erro);
    }
}

TEST_F(Validacao, PiecesAgainstTheItemsMinimumAndMaximum) {
    struct Caso {
        const char* minimo;
        const char* maximo;
        int pecas;
        QString erro;
    } casos[] = {
        {"10", "12", 12, {}},
        {"10", "12", 10, {}},
        {"10", "12", 13, erro(CodigoErro::ERROR_0012)},
        {"10", "12", 9, erro(CodigoErro::ERROR_0011)},
        {"null", "null", 0, {}},
        {"null", "null", 1, erro(CodigoErro::ERROR_0012)}, // no maximum: every piece is too many
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.pecas);
        executar(QStringLiteral("update korvo_pcp.item_tabela_pcp set qtd_minima_pecas = %1, "
                                "qtd_maxima_pecas = %2 where id_item_tabela_pcp = 10011")
                     .arg(QString::fromLatin1(caso.minimo), QString::fromLatin1(caso.maximo)));
        processar(10001, caso.pecas, 20800);
        EXPECT_EQ(ciclo->vERRO, caso.erro);
    }
}

// Acém is sold at 20 kg; the box tare is 0.8 kg.
TEST_F(Validacao, StandardWeightBandAndItsStorage) {
    struct Caso {
        const char* variacaoMinima;
        const char* variacaoMaxima;
        int gramas;
        QString erro;
    } casos[] = {
        {"0.5", "0.3", 20300, {}}, // net 19.5
        {"0.5", "0.3", 21100, {}}, // net 20.3
        {"0.5", "0.3", 21110, erro(CodigoErro::ERROR_0015)},
        {"0.5", "0.3", 20299, erro(CodigoErro::ERROR_0015)},
        {"null", "null", 20800, {}}, // only exactly 20 kg
        {"null", "null", 20801, erro(CodigoErro::ERROR_0015)},
        {"null", "null", 5000, erro(CodigoErro::ERROR_0015)}, // the weight limits do not apply
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.gramas);
        reiniciar();
        executar(QStringLiteral("update korvo_ven.produto set variacao_peso_padrao_minimo = %1, "
                                "variacao_peso_padrao_maximo = %2 where sequencial_produto = 1004")
                     .arg(QString::fromLatin1(caso.variacaoMinima),
                          QString::fromLatin1(caso.variacaoMaxima)));
        const bool gravada = processar(10019, 4, caso.gramas);
        EXPECT_EQ(ciclo->vERRO, caso.erro);
        EXPECT_EQ(gravada, caso.erro.isEmpty());
        if (gravada) {
            EXPECT_DOUBLE_EQ(
                valor(QStringLiteral("select peso from korvo_pcp.lote_entrada")).toDouble(), 20);
            EXPECT_NEAR(valor(QStringLiteral("select peso_padrao_real from korvo_pcp.lote_entrada"))
                            .toDouble(),
                        caso.gramas / 1000.0 - 0.8, 1e-9);
        }
    }
}

TEST_F(Validacao, ABoxWeighedNormallyHasNoRealStandardWeight) {
    ASSERT_TRUE(processar(10001, 4, 20800));
    EXPECT_TRUE(
        valor(QStringLiteral("select peso_padrao_real from korvo_pcp.lote_entrada")).isNull());
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("select peso from korvo_pcp.lote_entrada")).toDouble(),
                     20);
}

TEST_F(Validacao, TareOfPlasticPackagingTrolleyAndHookRack) {
    struct Caso {
        int preEtiqueta;
        const char* preparo;
        double tara;
        double taraAgregada;
        double carretilha;
        double gancheira;
    } casos[] = {
        // Box 1.2 kg with a 0.05 kg bag and 4 pieces: 1.4 - (1.2 - 0.05); the bag stays on.
        {10007, nullptr, 0.25, 1.2, 0, 0},
        // The item's own packaging tare is taken as it is.
        {10001, nullptr, 0.8, 0, 0, 0},
        // Classification "CCO": the company's trolley tare, or the product's when it has one.
        {10001,
         "update korvo_ven.produto set tipo_classificacao = 'CCO' where sequencial_produto = 1001",
         3.3, 0, 2.5, 0},
        {10001,
         "update korvo_ven.produto set tipo_classificacao = 'CCO', tara_carretilha = 3 where "
         "sequencial_produto = 1001",
         3.8, 0, 3, 0},
        {10001,
         "update korvo_ven.produto set tipo_classificacao = 'CCO', utiliza_gancheira = 1 where "
         "sequencial_produto = 1001",
         4.5, 0, 2.5, 1.2},
        {10001,
         "update korvo_ven.produto set tipo_classificacao = 'CCO', utiliza_gancheira = 1, "
         "tara_gancheira = 0.7 where sequencial_produto = 1001",
         4.0, 0, 2.5, 0.7},
        // Hook racks only count on trolleys.
        {10001,
         "update korvo_ven.produto set utiliza_gancheira = 1 where sequencial_produto = 1001", 0.8,
         0, 0, 0},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.preparo ? caso.preparo : "");
        reiniciar();
        if (caso.preparo)
            executar(QString::fromLatin1(caso.preparo));
        lerCaixa(caso.preEtiqueta, QStringLiteral("04"), 25000);
        ciclo->BuscarDetalhesProduto(ciclo->FCodigoProduto);
        ASSERT_EQ(ciclo->vERRO, QString());
        EXPECT_NEAR(ciclo->p_tara, caso.tara, 1e-9);
        EXPECT_NEAR(ciclo->taraAgregada, caso.taraAgregada, 1e-9);
        EXPECT_NEAR(ciclo->p_pesoCarretilha, caso.carretilha, 1e-9);
        EXPECT_NEAR(ciclo->p_pesoGancheira, caso.gancheira, 1e-9);
    }
}

TEST_F(Validacao, TheItemsOrderTareReplacesThePackagingWeight) {
    executar(QStringLiteral(
        "update korvo_pcp.item_tabela_pcp set tara_embalagem = null, tara_ordem_producao = 1.1 "
        "where id_item_tabela_pcp = 10011"));
    lerCaixa(10001, QStringLiteral("04"), 20800);
    ciclo->BuscarDetalhesProduto(ciclo->FCodigoProduto);
    EXPECT_NEAR(ciclo->peso_embalagem_externa, 1.1, 1e-9);
    EXPECT_NEAR(ciclo->p_tara, 1.1, 1e-9); // tara_embalagem_prg = 0 + 1.1
}

// Raw material of the deboning order 1001: deboning weighings times the item's factor, less
// what the order already produced of this product, of its group and of its family composition.
TEST_F(Validacao, PiecesAgainstTheRawMaterialOfTheOrder) {
    enum Composicao { Nenhuma, PorGrupo, PorProduto };
    struct Caso {
        int pesagens;
        int produzidas;      // pieces of this product already stored in the order
        int produzidasGrupo; // pieces of Contra-filé (same group, factor 2)
        Composicao composicao;
        int figado; // pieces of Fígado (group 20) stored in the order
        int outro;  // pieces of a second product of group 20
        int permitidas;
        bool controle; // the destination controls pieces
    } casos[] = {
        {5, 0, 0, Nenhuma, 0, 0, 10, true}, // 5 weighings x factor 2
        {5, 4, 0, Nenhuma, 0, 0, 6, true},
        {5, 0, 4, Nenhuma, 0, 0, 6, true},    // 4 / 2 x 2 of the group
        {5, 0, 0, PorGrupo, 3, 5, 5, true},   // the most produced product of a composing group
        {5, 0, 0, PorProduto, 3, 5, 7, true}, // a product composing the group
        {5, 0, 0, Nenhuma, 3, 5, 10, true},   // not composing: not counted
        {0, 0, 0, Nenhuma, 0, 0, 20, false},  // no control: anything passes
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.permitidas);
        for (int pecas : {caso.permitidas, caso.permitidas + 1}) {
            reiniciar();
            executar(QStringLiteral("update korvo_pec.destino_abate set utiliza_controle_peca = %1 "
                                    "where id_destino_abate = 1")
                         .arg(caso.controle ? 1 : 0));
            executar(QStringLiteral("update korvo_pcp.item_tabela_pcp set "
                                    "fator_rastreabilidade_desossa = 2, qtd_maxima_pecas = 99 "
                                    "where id_tabela_pcp = 1001"));
            executar(QStringLiteral("insert into korvo_pcp.ordem_producao (id_ordem_producao, "
                                    "id_tabela_pcp) values (1, 1001)"));
            for (int i = 0; i < caso.pesagens; ++i)
                executar(QStringLiteral("insert into korvo_pec.pesagem_desossa "
                                        "(id_pesagem_desossa, id_ordem_producao, peso) "
                                        "values (%1, 1, 100)")
                             .arg(i + 1));
            executar(QStringLiteral(
                "insert into korvo_ven.produto (sequencial_produto, codigo_produto, descricao, "
                "codigo_grupo) values (1007, 100107, 'RIM BOVINO', 20)"));
            if (caso.composicao == PorGrupo)
                executar(QStringLiteral(
                    "insert into korvo_pcp.familia_composicao_produto "
                    "(id_familia_composicao_produto, "
                    "sequencial_produto, codigo_grupo_composicao) values (1, 1001, 20)"));
            if (caso.composicao == PorProduto)
                executar(QStringLiteral(
                    "insert into korvo_pcp.familia_composicao_produto "
                    "(id_familia_composicao_produto, "
                    "codigo_grupo, sequencial_produto_composicao) values (1, 10, 1003)"));
            int id = 900;
            const auto entrada = [&](int produto, int item, int quantidade) {
                if (quantidade > 0)
                    executar(QStringLiteral("insert into korvo_pcp.lote_entrada (id_lote_entrada, "
                                            "sequencial_produto, quantidade, "
                                            "id_tabela_pcp, id_item_tabela_pcp, producao, peso) "
                                            "values (%1, %2, %3, 1001, %4, 1, 20)")
                                 .arg(++id)
                                 .arg(produto)
                                 .arg(quantidade)
                                 .arg(item));
            };
            entrada(1001, 10011, caso.produzidas);
            entrada(1002, 10012, caso.produzidasGrupo);
            entrada(1003, 10013, caso.figado);
            entrada(1007, 0, caso.outro);
            processar(10001, pecas, 20800);
            EXPECT_EQ(ciclo->utilizaControlePC, caso.controle);
            EXPECT_EQ(ciclo->vERRO, pecas > caso.permitidas && caso.controle
                                        ? erro(CodigoErro::ERROR_0017)
                                        : QString())
                << pecas;
        }
    }
}

// A slaughter line counts classified carcasses of the order's slaughter day; which results count
// depends on the traceability model of the item's destination.
TEST_F(Validacao, RawMaterialOfASlaughterLineByTraceabilityModel) {
    struct Caso {
        const char* modelo; // null: item without sales order
        int permitidas;
    } casos[] = {
        {"N", 3}, // EX and NR
        {"S", 2}, // EX only
        {"B", 2},
        {nullptr, 8}, // all four, once per home-market destination (two)
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.modelo ? caso.modelo : "null");
        reiniciar();
        executar(QStringLiteral(
            "update korvo_pcp.linha_producao set tipo_processo = 'M' where id_linha_producao = 1"));
        executar(QStringLiteral(
            "update korvo_pcp.tabela_pcp set origem = 'M' where id_tabela_pcp = 1001"));
        executar(QStringLiteral("update korvo_pec.destino_abate set utiliza_controle_peca = 1"));
        executar(QStringLiteral(
            "insert into korvo_pec.destino_abate (id_destino_abate, descricao, mercado_interno, "
            "tipo_destino, utiliza_controle_peca) values (3, 'Mercado interno 2', 1, 'D', 1)"));
        executar(QStringLiteral("update korvo_pcp.item_tabela_pcp set "
                                "fator_rastreabilidade_desossa = 1, qtd_maxima_pecas = 99, "
                                "id_ordem_venda = %1 where id_item_tabela_pcp = 10011")
                     .arg(caso.modelo ? QStringLiteral("1") : QStringLiteral("null")));
        if (caso.modelo)
            executar(QStringLiteral("update korvo_pec.destino_abate set modelo_rastreabilidade = "
                                    "'%1' where id_destino_abate = 2")
                         .arg(QString::fromLatin1(caso.modelo)));
        executar(QStringLiteral("insert into korvo_pec.ordem_compra_gado (id_ordem_compra_gado, "
                                "codigo_empresa, data_abate) "
                                "values (1, 1, %1)")
                     .arg(kHoje));
        executar(QStringLiteral("insert into korvo_pec.lote_abate (id_lote_abate, "
                                "id_ordem_compra_gado) values (1, 1)"));
        executar(QStringLiteral("insert into korvo_pec.registro_abate (id_registro_abate, "
                                "id_lote_abate) values (1, 1)"));
        const char* resultados[] = {"EX", "EX", "NR", "DE"};
        for (int i = 0; i < 4; ++i)
            executar(
                QStringLiteral(
                    "insert into korvo_pec.carcaca_pesagem (id_carcaca_pesagem, id_registro_abate, "
                    "resultado_classificacao) values (%1, 1, '%2')")
                    .arg(i + 1)
                    .arg(QString::fromLatin1(resultados[i])));
        lerCaixa(10001, QStringLiteral("04"), 20800);
        ciclo->BuscarDetalhesProduto(ciclo->FCodigoProduto);
        ASSERT_EQ(ciclo->vERRO, QString());
        ASSERT_TRUE(ciclo->utilizaControlePC);
        ciclo->FPecas = QString::number(caso.permitidas);
        ciclo->ValidarPecasMateriaPrima();
        EXPECT_EQ(ciclo->vERRO, QString());
        ciclo->FPecas = QString::number(caso.permitidas + 1);
        ciclo->ValidarPecasMateriaPrima();
        EXPECT_EQ(ciclo->vERRO, erro(CodigoErro::ERROR_0017));
    }
}

TEST_F(Validacao, TheItemClosesAtItsPlannedQuantity) {
    struct Caso {
        const char* unidade;
        const char* planejada;
        int caixasAteFechar;
    } casos[] = {
        {"U", "2", 2},                   // boxes
        {"P", "40", 2},                  // kilograms: 20 kg per box
        {"P", "39.9", 2}, {"U", "0", 1}, // nothing planned: closed by the first box
        {"U", "null", 1},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.planejada);
        reiniciar();
        executar(QStringLiteral("update korvo_pcp.item_tabela_pcp set tipo_unidade_medida = '%1', "
                                "quantidade_produzir = %2 "
                                "where id_item_tabela_pcp = 10011")
                     .arg(QString::fromLatin1(caso.unidade), QString::fromLatin1(caso.planejada)));
        for (int caixa = 1; caixa <= caso.caixasAteFechar; ++caixa) {
            ASSERT_TRUE(processar(10000 + caixa, 4, 20800)) << ciclo->vERRO.toStdString();
            const QString situacao =
                valor(QStringLiteral("select situacao from korvo_pcp.item_tabela_pcp where "
                                     "id_item_tabela_pcp = 10011"))
                    .toText();
            EXPECT_EQ(situacao,
                      caixa == caso.caixasAteFechar ? QStringLiteral("C") : QStringLiteral("A"));
        }
        // The closed item takes no more boxes.
        EXPECT_FALSE(processar(10005, 4, 20800));
        EXPECT_EQ(ciclo->vERRO, erro(CodigoErro::ERROR_0006));
    }
}

} // namespace
