// Weight, tare and quantity validation of a box.

#include "production/CicloProducao.h"

#include "platform/TextFormat.h"
#include "platform/db/Query.h"
#include "production/CicloProducaoAuxiliares.h"
#include "production/EstacaoProducao.h"
#include "production/ProductionStatements.h"
#include "production/TabelaErros.h"

namespace korvo::production {

using namespace Qt::Literals::StringLiterals;
using namespace auxiliares;

// ---- weight, tare and quantity validation -------------------------------------------------

void CicloProducao::CalcularTara() {
    // Everything is zeroed first, so with no product details open the box is left with a tare of 0
    // instead of the previous product's.
    vUtilizaEmbalagemPlastica = 0;
    peso_embalagem_externa = 0;
    tara_embalagem = 0;
    peso_embalagem_agregado = 0;
    taraAgregada = 0;
    p_pesoCarretilha = 0;
    p_pesoGancheira = 0;
    p_tara = 0;
    Q_Tara->close();
    if (!Q_DetalhesProduto->isOpen())
        return;
    if (!FPecas.isEmpty() && FPecas != u"0"_s)
        Q_Tara->setParam(u"p_qtd_pc"_s, textoParaNumero(FPecas));
    Q_Tara->setParam(u"codigo_produto"_s, Q_DetalhesProduto->field(u"CODIGO_PRODUTO"_s).value());
    Q_Tara->setParam(u"id_item_tabela_pcp"_s,
                     campoSeAberto(*Q_OrdemProducao, u"id_item_tabela_pcp"_s).value());
    Q_Tara->open();

    vUtilizaEmbalagemPlastica = Q_Tara->field(u"utiliza_embalagem_plastica"_s).asFloat();
    peso_embalagem_externa = Q_Tara->field(u"PESO_EMBALAGEM"_s).asFloat();
    tara_embalagem = Q_Tara->field(u"tara_embalagem"_s).asFloat();
    double deducao = 0;
    if (vUtilizaEmbalagemPlastica == 1) {
        // The plastic bag stays on the product: only the outer box is taken off.
        peso_embalagem_agregado = Q_Tara->field(u"peso_embalagem_plastica"_s).asFloat();
        taraAgregada = peso_embalagem_externa;
        deducao = peso_embalagem_externa - peso_embalagem_agregado;
    }
    const double taraPrograma = Q_Tara->field(u"tara_embalagem_prg"_s).asFloat();
    // A programme tare above zero replaces the total tare; the two are not added.
    const double base = taraPrograma > 0 ? taraPrograma : Q_Tara->field(u"TARA_TOTAL"_s).asFloat();
    // With plastic packing, an outer weight of 0.50 and a plastic weight of 0.10 give a deduction
    // of 0.40, so a base of 0.60 leaves 0.20. Without it the deduction is 0 and the base stands.
    p_tara = base - deducao;

    // Only classification "CCO" adds these two weights. For each, the product's own value is used
    // when above zero, else the general parameter; the gancheira weight also needs the product to
    // ask for it.
    if (Q_DetalhesProduto->field(u"tipo_classificacao"_s).asString() == u"CCO"_s) {
        const db::Query& parametros = estacao_.Q_Parametros();
        const double carretilhaProduto = Q_DetalhesProduto->field(u"tara_carretilha"_s).asFloat();
        p_pesoCarretilha = carretilhaProduto > 0 ? carretilhaProduto
                                                 : parametros.field(u"tara_carretilha"_s).asFloat();
        if (Q_DetalhesProduto->field(u"utiliza_gancheira"_s).asInteger() == 1) {
            const double gancheiraProduto = Q_DetalhesProduto->field(u"tara_gancheira"_s).asFloat();
            p_pesoGancheira = gancheiraProduto > 0
                                  ? gancheiraProduto
                                  : parametros.field(u"tara_gancheira"_s).asFloat();
        }
    }
    p_tara = p_tara + p_pesoCarretilha + p_pesoGancheira;
}

// Both limits are inclusive: with 10 and 12, a count of 9 gives ERROR_0011, 13 gives ERROR_0012,
// and 10 to 12 leave vERRO untouched.
void CicloProducao::ValidarPecas() {
    const double pecas = textoParaNumero(FPecas);
    if (pecas < peca_minima)
        vERRO = TabelaErros::texto(CodigoErro::ERROR_0011);
    else if (pecas > peca_maxima)
        vERRO = TabelaErros::texto(CodigoErro::ERROR_0012);
}

void CicloProducao::ValidarPeso() {
    // Turns the gross weight into net in place, so CalcularTara must have run and this method may
    // run only once per weighing: a second call would take the tare off again. The lot step later
    // adds this net value to the lot's weight.
    Peso_Gravar = Peso_Gravar - p_tara;
    const bool pesoPadrao = Q_DetalhesProduto->field(u"permite_peso_padrao"_s).asInteger() == 1 &&
                            Q_DetalhesProduto->field(u"tipo_peso_padrao"_s).asString() == u"V"_s;
    if (pesoPadrao) {
        // Stored and labelled at the standard weight; the real net weight is kept beside it.
        const double padrao = Q_DetalhesProduto->field(u"peso_liquido"_s).asFloat();
        vPesoPadraoReal = Peso_Gravar;
        // A standard of 10 with variations of 0.2 and 0.3 accepts 9.8 to 10.3. A net weight of
        // 10.1 is then stored as 10, while 10.4 gives ERROR_0015 and stays 10.4.
        pesopadraoMinimo =
            padrao - Q_DetalhesProduto->field(u"variacao_peso_padrao_minimo"_s).asFloat();
        pesopadraoMaximo =
            padrao + Q_DetalhesProduto->field(u"variacao_peso_padrao_maximo"_s).asFloat();
        if (menor(Peso_Gravar, pesopadraoMinimo) || maior(Peso_Gravar, pesopadraoMaximo))
            vERRO = TabelaErros::texto(CodigoErro::ERROR_0015);
        else
            Peso_Gravar = padrao;
        // Standard-weight products are judged by their own band alone; peso_minimo and peso_maximo
        // are not applied to them.
        return;
    }
    if (menor(Peso_Gravar, peso_minimo))
        vERRO = TabelaErros::texto(CodigoErro::ERROR_0008);
    else if (maior(Peso_Gravar, peso_maximo))
        vERRO = TabelaErros::texto(CodigoErro::ERROR_0009);
}

void CicloProducao::ValidarPecasMateriaPrima() {
    const QString codigo = TextFormat::trim(FCodigoProduto);
    // Nothing is checked unless definirControlePecas switched the control on for this item.
    if (codigo.isEmpty() || !utilizaControlePC)
        return;
    Q_ValidarEtiqueta->close();
    Q_ValidarEtiqueta->setParam(u"CODIGO_PRODUTO"_s, codigo);
    Q_ValidarEtiqueta->setParam(u"ID_ITEM_TABELA_PCP"_s,
                                Q_DetalhesProduto->field(u"id_item_tabela_pcp"_s).value());
    Q_ValidarEtiqueta->open();
    // Using up exactly the remaining pieces is allowed: with 8 left, 8 passes and 9 gives
    // ERROR_0017.
    if (textoParaNumero(FPecas) > Q_ValidarEtiqueta->field(u"QUANTIDADE_PC_RESTANTE"_s).asFloat())
        vERRO = TabelaErros::texto(CodigoErro::ERROR_0017);
}

// Closes the order item once its planned quantity is produced: boxes when its unit is "U",
// else kilograms.
void CicloProducao::VerificaQuantidadeProduzida() {
    // The unit only selects the statement; both return the planned and produced quantities under
    // the same field names, so the comparison below serves either.
    const bool unidades = Q_DetalhesProduto->field(u"tipo_unidade_medida"_s).asString() == u"U"_s;
    const db::Field item = Q_DetalhesProduto->field(u"id_item_tabela_pcp"_s);
    db::Query& quantidade = prepararAux(unidades ? ProductionStatements::QuantidadeProduzidaUnidades
                                                 : ProductionStatements::QuantidadeProduzidaPeso);
    quantidade.setParam(u"id_item_tabela_pcp"_s, item.value());
    quantidade.setParam(u"codigo_produto"_s, FCodigoProduto);
    quantidade.open();
    const double produzir = quantidade.field(u"quantidade_produzir"_s).asFloat();
    const double produzida = quantidade.field(u"quantidade_produzida"_s).asFloat();
    // With 100 planned, the item stays open at 99 and is closed at 100 or more. Equal quantities
    // count as complete, even when both are 0.
    if (maior(produzir, produzida))
        return;
    db::Query& conclui = prepararAux(ProductionStatements::ConcluiItem);
    // The item is closed for this product's sequence number, not by the item id alone.
    conclui.setParam(u"id_item_tabela_pcp"_s, item.value());
    conclui.setParam(u"sequencial_produto"_s,
                     Q_DetalhesProduto->field(u"sequencial_produto"_s).value());
    conclui.execSql();
}

} // namespace korvo::production
