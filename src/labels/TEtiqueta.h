#pragma once

#include "labels/TLoteAbate.h"
#include "platform/Variant.h"

#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>

namespace korvo::labels {

// Days since 30/12/1899 with the time of day as the fraction.
using TDateTime = double;

// Everything a label job needs: what to print, where, how many, which optional steps run and
// which of the caller's screen controls it may update. A default record is the caller's starting
// point: every number zero, every flag false, every text empty, every Variant Unassigned, every
// control absent. The job works on its own copy; nothing flows back through the record.
//
// The caller's controls are optional callbacks run on the main thread while the job waits; an
// absent one skips its step. Weights are kilograms.
struct TEtiqueta {
    // Progress gauge: position and maximum.
    std::function<void(int posicao, int maximo)> BarraProgressao;
    // Status bar text.
    std::function<void(const QString& texto)> BarraStatus;
    // The caller's queries, closed and reopened after each label; a failure is ignored, except
    // for the pallet query, whose failure is shown to the operator.
    std::function<void()> Q_Rastreabilidade;
    std::function<void()> Q_Resumo;
    std::function<void()> Q_BuscaPallet;
    std::function<void()> Q_SaldoProducao;
    int iteracaoEtiquetas = 0;
    bool geraLoteEntrada = false;
    bool geraProducaoAutomatica = false;
    bool validaTesteira = false;
    bool seta2ViaImpressa = false;
    Variant idMotivoSegundaVia;
    bool validaPcPrdRastreabilidade = false;
    bool atualizaPrateleira = false;
    bool usaSpoolImpressora = false;
    bool imprimeTesteira = false;
    bool utilizaRendimento = false;
    bool OrdemProducaoGenerica = false;
    bool retornoValidacaoTesteira = false;
    int qtdEtiquetas = 0;
    bool validaQtdMinima = false;
    int qtdPcMinima = 0;
    bool validaQtdMaxima = false;
    int qtdPcMaxima = 0;
    bool validaPesoMinimoMaximo = false;
    double pesoMinimo = 0;
    double pesoMaximo = 0;
    bool ImprimePallet = false;
    double PreEtiquetaID = 0;
    double PreEtiquetaQtdePecas = 0;
    QString PreEtiquetasLeitura;
    Variant idLoteEntradaGerado;
    QString origemProcessoLinha;
    QString operacaoProcessoTela;
    double sequencialProduto = 0;
    QString codigoProduto;
    QString unidadeMedidaProduto;
    QString tipoPrateleira;
    QString portaImpressora;
    int qtdPC = 0;
    bool validaTara = false;
    double tara = 0;
    double taraEmbalagem = 0;
    double taraCaixa = 0;
    bool validaPeso = false;
    double pesoLiquido = 0;
    double pesoBruto = 0;
    TDateTime dataProducao = 0;
    TDateTime dataImpressa = 0;
    bool validarDataValidade = false;
    TDateTime dataValidade = 0;
    Variant dataAbate;
    Variant dataCongelamento;
    Variant sexo;
    int producao = 0;
    int reimpressao = 0;
    int reprocessamento = 0;
    int reclassificacao = 0;
    double tipoMovimento = 0;
    QString especieMovimento;
    // "ISENTO" (any case): the box has no number of its own and none is generated.
    QString numeroCaixa;
    QString codigoSif;
    double numeroLote = 0;
    double idParametroLote = 0;
    Variant idLocalProducao;
    Variant tipoEmbalagem;
    Variant idOrdemVenda;
    Variant idTabelaPcp;
    Variant idItemTabelaPcp;
    Variant idLoteAnteriorRep;
    QString cracha;
    Variant idCarcacaPesagem;
    Variant idLoteEntrada;
    int banda = 0;
    double idLinhaProducao = 0;
    Variant codigoEmpresa;
    bool validaIdiomaProduto = false;
    Variant idIdioma;
    double idLayoutImpressao = 0;
    // 0 = none; only the integer part counts.
    double idLayoutImpressaoSecundaria = 0;
    bool imprimeCodigoFabricaCodBar = false;
    QString codigoFabricaCodBar;
    // When not blank, replaces the layout's data statement.
    QString sqlFixaImpressao;
    Variant codigoCliente;
    Variant codigoProdutoSimilar;
    Variant sequencialProdutoSimilar;
    Variant idPallet;
    Variant idGancheira;
    std::int16_t atualizaLoteAbate = 0;
    QString nomeTerminal;
    // The caller's slaughter lots of the box; must outlive the job.
    const QList<TLoteAbate>* listaLoteAbate = nullptr;
    double pesoPadraoReal = 0;
    bool utilizaProcessoProducao = false;
    double idProcesso = 0;
    QString agruparProcesso;
    // Weighing-confirmation panel: shown after each printed label, hidden after the pause.
    std::function<void(bool visivel)> pnlConfirmaPesagem;
    QObject* TimerConfirmaPesagem = nullptr;
    double qtdeVara = 0;
    double idRecipienteIndustrial = 0;
    double taraTotalVara = 0;
    double pesoRecipiente = 0;
    QObject* Q_EtiquetaInterna = nullptr;
    QString rastreabilidade;
    QObject* Q_ParametrosAdicionais = nullptr;
    bool etiquetaInterna = false;
    bool atualizarQuantidadeEtiquetasInternasImpressas = false;
    // Database alias of the job's queries; blank means "data_base".
    QString dataBaseName;
    bool setaImpressaoClassificacaoFinalRastreabilidade = false;
    QString codigoBarrasEtiquetaInterna;
    Variant idRecepcaoOrigem;
    Variant idRastreioOrigem;
    bool etiquetaRetornoMateriaPrima = false;
    double pesoRetornoMateriaPrima = 0;
    double qtdeEtiquetaRetorno = 0;
};

} // namespace korvo::labels
