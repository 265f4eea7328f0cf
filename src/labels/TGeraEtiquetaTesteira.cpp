#include "labels/TGeraEtiquetaTesteira.h"

#include "host/TDataModule_Library.h"
#include "host/U_KORVO.h"
#include "labels/ChamadaThreadPrincipal.h"
#include "labels/ComposicaoColunasFixas.h"
#include "labels/ExecutorEtiquetas.h"
#include "labels/FalhaEntrega.h"
#include "labels/LabelsLog.h"
#include "labels/LabelsStatements.h"
#include "labels/LayoutColunasFixas.h"
#include "labels/NumeroCaixa.h"
#include "labels/PortaImpressora.h"
#include "labels/SaidaImpressora.h"
#include "labels/SituacaoZebra.h"
#include "labels/TParametrosEtiquetaList.h"
#include "labels/TabelaParametrosEtiqueta.h"
#include "platform/Error.h"
#include "platform/TextFormat.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"

#include <QFile>

#include <cmath>
#include <thread>

namespace korvo::labels {

TFixCriticalSection BloqueioImpressao;

namespace {

const QString kDataBasePadrao = QStringLiteral("data_base");
const QString kIsento = QStringLiteral("ISENTO");
const QString kAbortado = QStringLiteral("Operation aborted");
constexpr int kFonteMensagem = 20;
constexpr int kFonteConstrucao = 9;

// A layout id that does not exist ends the whole job.
struct TrabalhoEncerrado {};

QString mensagemDe(const std::exception& e) {
    if (const auto* erro = dynamic_cast<const Error*>(&e))
        return erro->message();
    return QString::fromUtf8(e.what());
}

// The print file as it was written, for whoever follows the labels that go out.
QByteArray conteudoArquivo(const QString& arquivo) {
    QFile entrada(arquivo);
    return entrada.open(QIODevice::ReadOnly) ? entrada.readAll() : QByteArray();
}

} // namespace

TGeraEtiquetaTesteira::TGeraEtiquetaTesteira(const TEtiqueta& etq, bool etiquetaInterna,
                                             const Ambiente& ambiente)
    : etiqueta(etq), notificador_(ambiente.notificador ? ambiente.notificador : &semTela_),
      acompanhamento_(ambiente.acompanhamento), bloquearImpressao_(ambiente.bloquearImpressao),
      pausaConfirmacao_(ambiente.pausaConfirmacao) {
    etiqueta.etiquetaInterna = etiquetaInterna;
    if (!etiquetaInterna) {
        etiqueta.Q_ParametrosAdicionais = nullptr;
        etiqueta.atualizarQuantidadeEtiquetasInternasImpressas = false;
    }
    const QString alias = TextFormat::trim(etiqueta.dataBaseName);
    dataBaseNameThread = alias.isEmpty() ? kDataBasePadrao : alias;
}

TGeraEtiquetaTesteira::~TGeraEtiquetaTesteira() = default;

ConclusaoEtiqueta TGeraEtiquetaTesteira::CriarEtq(const TEtiqueta& etq, bool etiquetaInterna) {
    return CriarEtq(etq, etiquetaInterna, Ambiente{});
}

ConclusaoEtiqueta TGeraEtiquetaTesteira::CriarEtq(const TEtiqueta& etq, bool etiquetaInterna,
                                                  const Ambiente& ambiente) {
    std::shared_ptr<TGeraEtiquetaTesteira> trabalho(
        new TGeraEtiquetaTesteira(etq, etiquetaInterna, ambiente));
    const ConclusaoEtiqueta conclusao = trabalho->FprocessoTerminado;
    auto executar = [trabalho = std::move(trabalho)]() mutable {
        trabalho->Execute();
        ConclusaoEtiqueta fim = trabalho->FprocessoTerminado;
        trabalho.reset();
        fim.sinalizarLiberacao();
    };
    try {
        if (ambiente.executor)
            ambiente.executor->executar(std::move(executar));
        else
            std::thread(std::move(executar)).detach();
    } catch (const std::system_error& e) {
        throw Error(QStringLiteral("Label job not started: ") + QString::fromUtf8(e.what()));
    }
    return conclusao;
}

db::Database& TGeraEtiquetaTesteira::database() const {
    if (!host::DataModule_Library)
        throw db::DatabaseError(QStringLiteral("Database %1 not found").arg(dataBaseNameThread));
    return host::DataModule_Library->databaseByName(dataBaseNameThread);
}

void TGeraEtiquetaTesteira::Execute() {
    const bool porta = !etiqueta.usaSpoolImpressora || bloquearImpressao_;
    if (porta)
        BloqueioImpressao.Enter();
    try {
        ConsultarImpressora();
        IniciarProcesso();
        for (int numero = 1; numero <= etiqueta.qtdEtiquetas; ++numero) {
            if (FprocessoTerminado.interrupcaoSolicitada())
                break;
            ImprimirUmaEtiqueta(numero);
        }
    } catch (const TrabalhoEncerrado&) {
        qCInfo(lcLabels) << "Label job ended: layout not found";
    } catch (const std::exception& e) {
        qCWarning(lcLabels) << "Label job ended by an error:" << e.what();
    } catch (...) {
        qCWarning(lcLabels) << "Label job ended by an unknown error";
    }
    if (acompanhamento_)
        acompanhamento_->registrarTrabalho(FprocessoTerminado.entregue());
    FprocessoTerminado.sinalizarTermino();
    if (porta)
        BloqueioImpressao.Leave();
}

// After a job whose label did not reach a network printer, the printer says why before the
// next one: paper out, paused, head open and the like.
void TGeraEtiquetaTesteira::ConsultarImpressora() {
    if (!acompanhamento_ || !etiqueta.imprimeTesteira || !acompanhamento_->ultimoTrabalhoFalhou() ||
        !PortaImpressora::ehRede(etiqueta.portaImpressora))
        return;
    const std::optional<SituacaoZebra> situacao =
        SituacaoZebra::consultar(etiqueta.portaImpressora);
    const QString texto =
        situacao ? situacao->avisos().join(QStringLiteral(" - ")) : SituacaoZebra::kSemResposta;
    qCInfo(lcLabels).noquote() << "Printer" << etiqueta.portaImpressora
                               << "status:" << (texto.isEmpty() ? QStringLiteral("ready") : texto);
    acompanhamento_->informarSituacao(texto);
}

void TGeraEtiquetaTesteira::InformarEnvio(const QByteArray& etiquetaEnviada) {
    if (acompanhamento_)
        acompanhamento_->informarEnvio(etiquetaEnviada);
}

void TGeraEtiquetaTesteira::RegistrarFalhaEntrega() {
    FprocessoTerminado.sinalizarFalhaEntrega();
}

void TGeraEtiquetaTesteira::IniciarProcesso() {
    etiqueta.iteracaoEtiquetas = 0;
    IniciarBarraStatus();
    if (etiqueta.qtdEtiquetas <= 0)
        etiqueta.qtdEtiquetas = 1;
    IniciarBarraProgresso();
}

void TGeraEtiquetaTesteira::ImprimirUmaEtiqueta(int numero) {
    etiqueta.iteracaoEtiquetas += 1;
    if (etiqueta.numeroCaixa.toUpper() != kIsento &&
        (etiqueta.numeroCaixa.isEmpty() || numero >= 2))
        etiqueta.numeroCaixa = GerarNumeroCaixa();
    validouEtq = true;
    etiqueta.retornoValidacaoTesteira = true;
    if (etiqueta.imprimeTesteira) {
        if (ImprimirEtiqueta(false))
            ImprimirEtiqueta(true);
    }
    etiqueta.retornoValidacaoTesteira = validouEtq;
    AvancarBarraProgresso();
    MostrarEtiquetasImpressas();
    AtualizarConsultasTela();
    if (etiquetaImpressa || !etiqueta.imprimeTesteira) {
        MostrarConfirmaPesagem();
        std::this_thread::sleep_for(pausaConfirmacao_);
        OcultarConfirmaPesagem();
    } else {
        etiqueta.retornoValidacaoTesteira = false;
    }
}

QString TGeraEtiquetaTesteira::GerarNumeroCaixa() {
    try {
        return NumeroCaixa::GerarNumeroCaixa(database(), etiqueta.idLinhaProducao,
                                             etiqueta.codigoFabricaCodBar);
    } catch (const std::exception& e) {
        qCWarning(lcLabels) << "Box number not built:" << e.what();
        return {};
    }
}

bool TGeraEtiquetaTesteira::ImprimirEtiqueta(bool secundaria) {
    const bool temSecundaria = std::trunc(etiqueta.idLayoutImpressaoSecundaria) > 0;
    if (secundaria && !temSecundaria)
        return true;
    const double idLayout =
        secundaria ? etiqueta.idLayoutImpressaoSecundaria : etiqueta.idLayoutImpressao;

    db::Query layout(database(), LabelsStatements::LayoutExp);
    layout.setParam(QStringLiteral("ID_LAYOUT"), idLayout);
    layout.open();
    if (layout.isEmpty()) {
        MostrarMensagemSincronizada(QStringLiteral("Verifique a existência do Layout Informado(") +
                                        TextFormat::formatGeneral(idLayout) + QStringLiteral(")!"),
                                    kFonteMensagem, true);
        throw TrabalhoEncerrado{};
    }
    const bool resultado = layout.field(QStringLiteral("NOVO_LAYOUT")).asInteger() == 1
                               ? ImprimirNovoLayout(layout, idLayout)
                               : ImprimirColunasFixas(layout, idLayout);
    etiquetaImpressa = resultado;
    return resultado;
}

bool TGeraEtiquetaTesteira::ImprimirNovoLayout(const db::Query& layout, double idLayout) {
    try {
        TParametrosEtiquetaList lista;
        TabelaParametrosEtiqueta::PreencherLista(
            lista, etiqueta,
            database().connection().parameterNames(layout.field(QStringLiteral("SQL")).asString()));
        const bool impressa = lista.ImprimirLayout(
            etiqueta.portaImpressora, etiqueta.sqlFixaImpressao, QString(), idLayout,
            [this](const QString& texto) { InformarEnvio(texto.toUtf8()); });
        if (!impressa)
            RegistrarFalhaEntrega();
        return impressa;
    } catch (const std::exception& e) {
        if (dynamic_cast<const FalhaEntrega*>(&e))
            RegistrarFalhaEntrega();
        MostrarMensagemSincronizada(mensagemDe(e), kFonteMensagem, true);
        return false;
    }
}

void TGeraEtiquetaTesteira::MostrarMensagemSincronizada(const QString& texto, int tamanhoFonte,
                                                        bool somErro) {
    mensagemSincronizada = texto;
    tamanhoFonteMsg = tamanhoFonte;
    disparaSomErro = somErro;
    notificador_->standardMessage(mensagemSincronizada, tamanhoFonteMsg, disparaSomErro);
}

// ---- Fixed-column layouts ----------------------------------------------------------------------

bool TGeraEtiquetaTesteira::ImprimirColunasFixas(const db::Query& layout, double idLayout) {
    QString arquivo;
    bool arquivoPronto = false;
    bool enviado = false;
    try {
        arquivo = LayoutColunasFixas::ArquivoImpressao(etiqueta.numeroCaixa);
        enviado = ConstruirColunasFixas(layout, idLayout, arquivo, arquivoPronto);
    } catch (const std::exception& e) {
        arquivoPronto = false;
        MostrarMensagemSincronizada(
            QStringLiteral("Erro ao Imprimir Etiqueta. Verifique Lay-Out de Impressão !\r") +
                layout.field(QStringLiteral("ID_LAYOUT_EXP")).asString() + QStringLiteral(" - ") +
                layout.field(QStringLiteral("DESCRICAO")).asString() + QStringLiteral("!\r\r") +
                mensagemDe(e),
            kFonteConstrucao, true);
    }
    if (idLayout != 0) {
        try {
            host::U_KORVO::SetarDataUtilizacaoLayout(dataBaseNameThread, idLayout);
        } catch (const std::exception& e) {
            qCWarning(lcLabels) << "Usage date of layout" << idLayout
                                << "not recorded:" << e.what();
        }
    }
    if (arquivoPronto) {
        const QByteArray conteudo = conteudoArquivo(arquivo);
        enviado = etiqueta.usaSpoolImpressora
                      ? EnviarArquivoSpool(arquivo, QString()) == 0
                      : !EnviarArquivoPorta(arquivo, etiqueta.portaImpressora);
        if (enviado)
            InformarEnvio(conteudo);
        else
            RegistrarFalhaEntrega();
    }
    if (!arquivo.isEmpty() && QFile::exists(arquivo))
        QFile::remove(arquivo);
    Impressaodll = false;
    return enviado;
}

// Steps up to the finished print file (file mode) or the sent text (direct text mode); true only
// when the direct text was sent.
bool TGeraEtiquetaTesteira::ConstruirColunasFixas(const db::Query& layout, double idLayout,
                                                  const QString& arquivo, bool& arquivoPronto) {
    const QString id = TextFormat::formatGeneral(idLayout);
    if (layout.field(QStringLiteral("ATIVO")).asInteger() == 0) {
        MostrarMensagemSincronizada(
            QStringLiteral("O Layout Informado(") + id +
                QStringLiteral(") encontra-se inativo! Por favor, verifique!"),
            kFonteMensagem, true);
        throw Error(kAbortado);
    }
    const ComposicaoColunasFixas::Resultado composicao =
        ComposicaoColunasFixas::compor(database(), etiqueta, layout, idLayout);
    Impressaodll = composicao.textoDireto;
    if (composicao.linhas.isEmpty()) {
        MostrarSemLinha(id, composicao.parametros);
        return false;
    }
    if (Impressaodll) {
        const QString texto = ComposicaoColunasFixas::texto(composicao);
        try {
            if (!SaidaImpressora::EnviarTextoImpressora(texto, etiqueta.portaImpressora)) {
                RegistrarFalhaEntrega();
                return false;
            }
            InformarEnvio(texto.toUtf8());
            return true;
        } catch (const std::exception& e) {
            qCWarning(lcLabels) << "Direct label text not sent:" << e.what();
            RegistrarFalhaEntrega();
            return false;
        }
    }
    LayoutColunasFixas::GravarArquivo(
        arquivo, LayoutColunasFixas::Linhas(composicao.colunas, composicao.linhas));
    arquivoPronto = true;
    return false;
}

void TGeraEtiquetaTesteira::MostrarSemLinha(const QString& id, const QStringList& parametros) {
    QString texto = QStringLiteral("Etiqueta não impressa, faça a pesagem novamente.Layout (") +
                    id + QStringLiteral(") ! Parametros: ");
    for (const QString& nome : parametros) {
        const auto item = TabelaParametrosEtiqueta::Parametro(
            etiqueta, nome, TabelaParametrosEtiqueta::Destino::ColunasFixas);
        const QString valor = item ? item->valorParametro().toText() : QString();
        texto += nome + QStringLiteral(" = ") + valor + QLatin1Char('\r');
    }
    texto += QStringLiteral("Total parametros: ") + QString::number(parametros.size());
    MostrarMensagemSincronizada(texto, kFonteMensagem, true);
}

bool TGeraEtiquetaTesteira::EnviarArquivoPorta(const QString& arquivo, const QString& porta) {
    disparaSomErro = SaidaImpressora::EnviarArquivoPorta(
        arquivo, porta, [this](const QString& texto, int tamanho, bool som) {
            MostrarMensagemSincronizada(texto, tamanho, som);
        });
    return disparaSomErro;
}

int TGeraEtiquetaTesteira::EnviarArquivoSpool(const QString& arquivo, const QString& impressora) {
    return SaidaImpressora::EnviarArquivoSpool(arquivo, impressora,
                                               [this](const QString& texto, int tamanho, bool som) {
                                                   MostrarMensagemSincronizada(texto, tamanho, som);
                                               });
}

// ---- The caller's screen controls --------------------------------------------------------------

void TGeraEtiquetaTesteira::IniciarBarraStatus() {
    if (!etiqueta.BarraStatus)
        return;
    const QString texto =
        QStringLiteral("Etiquetas : 1 de ") + QString::number(etiqueta.qtdEtiquetas);
    ChamadaThreadPrincipal::executar([&] { etiqueta.BarraStatus(texto); });
}

void TGeraEtiquetaTesteira::IniciarBarraProgresso() {
    if (!etiqueta.BarraProgressao)
        return;
    progresso_ = 0;
    ChamadaThreadPrincipal::executar(
        [&] { etiqueta.BarraProgressao(progresso_, etiqueta.qtdEtiquetas); });
}

void TGeraEtiquetaTesteira::AvancarBarraProgresso() {
    if (!etiqueta.BarraProgressao)
        return;
    ++progresso_;
    ChamadaThreadPrincipal::executar(
        [&] { etiqueta.BarraProgressao(progresso_, etiqueta.qtdEtiquetas); });
}

void TGeraEtiquetaTesteira::MostrarEtiquetasImpressas() {
    if (!etiqueta.BarraStatus)
        return;
    const QString texto = QStringLiteral("Etiquetas Impressas: ") +
                          QString::number(etiqueta.iteracaoEtiquetas) + QStringLiteral(" de ") +
                          QString::number(etiqueta.qtdEtiquetas);
    ChamadaThreadPrincipal::executar([&] { etiqueta.BarraStatus(texto); });
}

void TGeraEtiquetaTesteira::AtualizarConsultasTela() {
    auto reabrir = [](const std::function<void()>& consulta) {
        if (!consulta)
            return true;
        try {
            ChamadaThreadPrincipal::executar(consulta);
            return true;
        } catch (const std::exception& e) {
            qCWarning(lcLabels) << "Caller's query not reopened:" << e.what();
            return false;
        }
    };
    reabrir(etiqueta.Q_Rastreabilidade);
    reabrir(etiqueta.Q_Resumo);
    if (!reabrir(etiqueta.Q_BuscaPallet))
        MostrarMensagemSincronizada(QStringLiteral("Problemas com a impressão da Etiqueta Pallet!"),
                                    kFonteMensagem, true);
    reabrir(etiqueta.Q_SaldoProducao);
}

void TGeraEtiquetaTesteira::MostrarConfirmaPesagem() {
    if (etiqueta.pnlConfirmaPesagem)
        ChamadaThreadPrincipal::executar([&] { etiqueta.pnlConfirmaPesagem(true); });
}

void TGeraEtiquetaTesteira::OcultarConfirmaPesagem() {
    if (etiqueta.pnlConfirmaPesagem)
        ChamadaThreadPrincipal::executar([&] { etiqueta.pnlConfirmaPesagem(false); });
}

} // namespace korvo::labels
