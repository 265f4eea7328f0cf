/*
 * Runs a station's production cycle: the object is prepared on the main thread, then its own
 * thread repeatedly takes a text from the equipment link, cuts it into fields, has the box
 * processed and reports the result. The error text vERRO steers each pass: while it is empty
 * decoding goes on, and once set it skips the remaining decoding steps and leads to a recorded
 * refusal. A refusal ends only that box, whereas an exception ends the whole cycle. Both endings
 * pass through the same cleanup, which closes the link before the queries.
 */
#include "station/TThreadLeitura.h"

#include "host/U_KORVO.h"
#include "platform/Error.h"
#include "platform/TextFormat.h"
#include "platform/db/Query.h"
#include "production/TabelaErros.h"
#include "station/ConversoesEstacao.h"
#include "station/LigacaoAplipack.h"
#include "station/LigacaoAsuan.h"
#include "station/LigacaoLeitorBalanca.h"
#include "station/LigacaoTorfresma.h"
#include "station/StationController.h"
#include "station/StationLog.h"
#include "station/StationStatements.h"
#include "weighing/Rotinas.h"

#include <QMetaObject>

#include <utility>

namespace korvo::station {

using namespace Qt::StringLiterals;
using production::CodigoErro;
using production::TabelaErros;
using weighing::Rotinas;

namespace {

QString erro(CodigoErro codigo) {
    return TabelaErros::texto(codigo);
}

} // namespace

// ---- creation (main thread) -------------------------------------------------------------------

TThreadLeitura::TThreadLeitura(StationController& janela)
    : production::CicloProducao(janela), janela_(janela) {
    ambienteEtiqueta.notificador = &janela.notifier();
    ambienteEtiqueta.pausaConfirmacao = janela.pausaConfirmacao();
}

// The link goes first, while the components are still there. Those are released with deleteLater,
// which leaves the deletion to the thread each object lives in; the QPointer test skips any that
// were already destroyed.
TThreadLeitura::~TThreadLeitura() {
    ligacao_.reset();
    for (const QPointer<QObject>& componente : std::as_const(componentes_))
        if (componente)
            componente->deleteLater();
}

// On failure the half-prepared object is destroyed here and the result is nullptr; on success the
// caller receives a raw pointer and owns the cycle.
TThreadLeitura* TThreadLeitura::Create(StationController& janela) {
    std::unique_ptr<TThreadLeitura> ciclo(new TThreadLeitura(janela));
    if (!ciclo->preparar())
        return nullptr;
    return ciclo.release();
}

// The order matters. The supplier is read first because CriarConsultas picks a statement by it,
// VerificarPerifericos needs the queries and may replace the supplier, and only then can
// criarLigacao choose the link. The result is whether that link opened.
bool TThreadLeitura::preparar() {
    FRetorno.clear();
    const db::Query& linha = janela_.Q_Empresa();
    vEsteira = linha.field(u"FORNECEDOR_ESTEIRA_AUTOMAT"_s).asString();
    vImprimiEtiquetaErro = linha.field(u"imprime_etiqueta_erro"_s).asInteger();
    janela_.limparMonitor();
    CriarConsultas();
    if (!ehAsuan())
        VerificarPerifericos();
    ligacao_ = criarLigacao();
    return ligacao_->abrir();
}

// The one place where a line's supplier chooses its equipment link.
std::unique_ptr<LigacaoEquipamento> TThreadLeitura::criarLigacao() {
    if (ehAsuan())
        return std::make_unique<LigacaoAsuan>(*this);
    if (ehAplipack())
        return std::make_unique<LigacaoAplipack>(*this);
    if (ehTorfresma())
        return std::make_unique<LigacaoTorfresma>(*this);
    return std::make_unique<LigacaoLeitorBalanca>(*this);
}

// A failed preparation: its record when the code has one, the window left stopped, and the
// equipment let go.
bool TThreadLeitura::falhaPreparacao(CodigoErro codigo, bool registrar) {
    vERRO = erro(codigo);
    if (registrar)
        RegistrarErroProducao();
    janela_.vErroThread = true;
    janela_.vReiniciaThread = false;
    DesconectarThread();
    return false;
}

void TThreadLeitura::CriarConsultas() {
    production::CicloProducao::CriarConsultas();
    db::Database& base = database();
    auto criar = [&base](std::unique_ptr<db::Query>& query, const QString& sql) {
        query = std::make_unique<db::Query>(base, sql);
    };
    criar(Q_Balanca, StationStatements::Balanca);
    criar(Q_ListaBalanca, StationStatements::ListaBalanca);
    criar(Q_PreEtiquetaUtilizada, StationStatements::PreEtiquetaUtilizada);
    criar(Q_PreEtiquetaLinha, StationStatements::PreEtiquetaLinha);
    criar(Q_SifEmpresa, StationStatements::SifEmpresa);
    // This choice uses the supplier of the selected line. When all lines are selected,
    // VerificarPerifericos may settle on Aplipack later and then replaces the statement.
    criar(Q_PreEtiquetaGetValue, ehAplipack() ? StationStatements::PreEtiquetaAlfanumerica
                                              : StationStatements::PreEtiquetaLeitor);
}

// Each query is closed before it is destroyed, and an empty pointer is skipped, so queries that
// were never created or are already released do no harm here. The inherited queries are released
// last.
void TThreadLeitura::LiberarConsultas() {
    for (std::unique_ptr<db::Query>* query :
         {&Q_Balanca, &Q_ListaBalanca, &Q_PreEtiquetaUtilizada, &Q_PreEtiquetaLinha, &Q_SifEmpresa,
          &Q_PreEtiquetaGetValue}) {
        if (*query) {
            (*query)->close();
            query->reset();
        }
    }
    production::CicloProducao::LiberarConsultas();
}

// The line of a non-Asuan cycle; for "TODAS" the supplier of the first Aplipack or Torfresma
// line.
bool TThreadLeitura::VerificarPerifericos() {
    const db::Query& linha = janela_.Q_Empresa();
    Q_LinhaProducao->setParam(u"id_linha_producao"_s, linha.field(u"id_linha_producao"_s).value());
    Q_LinhaProducao->open();
    vHabilitado_UE = janela_.Q_Parametros().field(u"Habilitado_UE"_s).asInteger() == 1;

    if (janela_.todasLinhas()) {
        // Aplipack takes precedence: if both suppliers have lines, the cycle runs as Aplipack. If
        // neither has one, the supplier read in preparar stays.
        if (!janela_.Q_ValidaTodasLinhasAplipack().isEmpty())
            vEsteira = u"Aplipack"_s;
        else if (!janela_.Q_ValidaTodasLinhasTorfresma().isEmpty())
            vEsteira = u"Torfresma"_s;
        // The Aplipack line looks its pre-labels up by their alphanumeric id.
        if (ehAplipack())
            Q_PreEtiquetaGetValue->setSql(StationStatements::PreEtiquetaAlfanumerica);
    }
    return true;
}

// Gives the line record matching the supplier in use. With all lines selected, a supplier other
// than Aplipack reads from the Torfresma query.
const db::Query& TThreadLeitura::linhaDoFornecedor() const {
    if (!janela_.todasLinhas())
        return janela_.Q_Empresa();
    return ehAplipack() ? janela_.Q_ValidaTodasLinhasAplipack()
                        : janela_.Q_ValidaTodasLinhasTorfresma();
}

// ---- the loop (cycle thread) ------------------------------------------------------------------

void TThreadLeitura::Terminate() {
    // Only asks for the stop. GetValue hands the same stop source's token to the link, so a wait
    // for equipment text can see the request too.
    parada_.request_stop();
}

void TThreadLeitura::run() {
    Execute();
}

// The previous text and the sample positions are set up once per cycle, before the first box.
// Exceptions are caught outside the loop, so one that escapes a box ends the cycle.
void TThreadLeitura::Execute() {
    Aguardando();
    FStringAnterior.clear();
    posicoesAmostra.semear();
    try {
        while (!Terminated())
            tratarCaixa();
    } catch (const std::exception& e) {
        const QString mensagem = e.what() == nullptr ? QString() : QString::fromUtf8(e.what());
        const auto* erroSistema = dynamic_cast<const Error*>(&e);
        janela_.Monitoragem(u"ERRO: \"except on E : Exception do\""_s +
                            (erroSistema ? erroSistema->message() : mensagem));
        janela_.vErroThread = true;
        // Whether the cycle is to be started again after a failure follows the operator's checkbox
        // at this moment.
        janela_.vReiniciaThread = janela_.cbReiniciaThread();
        // Recording can fail too, for instance when the database caused the first error. Its own
        // handler keeps that second exception from skipping encerrar.
        try {
            RegistrarErroProducao(Registro::FalhaCiclo);
            marcarRegistro();
        } catch (const std::exception& falha) {
            qCWarning(lcStation) << "the failed box was not recorded:" << falha.what();
        }
        ExecutaBotaoAtualizar();
    }
    encerrar();
}

// Handles one pass. An empty text without an error does nothing, and the loop then tests for a
// stop; an empty text with an error, set while waiting, is still recorded as a refusal. With a
// text, ProcessarCaixa returning true leads to the acknowledgement and the refresh, and an error
// left in vERRO leads to registrarRecusa.
void TThreadLeitura::tratarCaixa() {
    LimparLeitura();
    registroMarcado_ = false;
    FRetorno = GetValue();
    if (!FRetorno.isEmpty()) {
        janela_.Monitoragem(u"Valor Retorno GetValue(PLC) valido: "_s + FRetorno);
        Sincronizar();
        // Remembered before decoding, so the text counts as the previous one even if the box is
        // refused later.
        if (ehAsuan() || ehTorfresma())
            FStringAnterior = FRetorno;
        DecodificarRetorno();
        if (ProcessarCaixa()) {
            if (ehTorfresma())
                ligacao_->responder(u"200: Transação OK"_s);
            Aguardando();
            ExecutaBotaoAtualizar();
        }
    }
    if (!vERRO.isEmpty())
        registrarRecusa();
}

// The refusal is recorded first because the error label prints the number of that record.
// Torfresma equipment then gets the error text as its answer, and the link goes back to waiting.
void TThreadLeitura::registrarRecusa() {
    if (ehAsuan() || ehTorfresma())
        FStringAnterior = FRetorno;
    const double id = RegistrarErroProducao();
    marcarRegistro();
    if (vImprimiEtiquetaErro == 1)
        janela_.ImpressaoErro(1, TextFormat::formatGeneral(id), idioma_padrao);
    if (ehTorfresma())
        ligacao_->responder(u"400: "_s + vERRO);
    Aguardando();
    ExecutaBotaoAtualizar();
}

// Reached after a requested stop and after an exception alike. The final stop request makes the
// cycle count as terminated even when nobody asked it to stop.
void TThreadLeitura::encerrar() {
    pesagemAtiva = false;
    if (ligacao_)
        ligacao_->fechar();
    janela_.Monitoragem(u"Finally do execute \"LiberaQuerys\""_s);
    LiberarConsultas();
    janela_.Monitoragem(u"Finally do execute \"Terminate\""_s);
    parada_.request_stop();
}

void TThreadLeitura::DesconectarThread() {
    if (ligacao_)
        ligacao_->desconectar();
}

void TThreadLeitura::AvisarEquipamentoParado() {
    if (ligacao_)
        ligacao_->avisarParada();
}

// Like Sincronizar and GetValue, this uses the link without testing it, so preparar must have
// created it first.
void TThreadLeitura::Aguardando() {
    ligacao_->aguardando();
}

void TThreadLeitura::Sincronizar() {
    ligacao_->sincronizar();
}

void TThreadLeitura::ExecutaBotaoAtualizar() {
    // Queued, so the refresh runs in the controller's thread and the cycle goes on without waiting
    // for it.
    QMetaObject::invokeMethod(&janela_, &StationController::btnatualizarClick,
                              Qt::QueuedConnection);
}

labels::ConclusaoEtiqueta TThreadLeitura::CriarEtq(const labels::TEtiqueta& etq) {
    // The box's records are committed before its label is printed.
    marcarRegistro();
    return janela_.CriarEtiqueta(etq, ambienteEtiqueta);
}

// Reports the time from the box's arrival to its record, in milliseconds, at most once per box:
// tratarCaixa rearms the flag for each pass. A label printed through CriarEtq triggers it first,
// so printing time is not counted.
void TThreadLeitura::marcarRegistro() {
    if (registroMarcado_)
        return;
    registroMarcado_ = true;
    const auto decorrido = Mailbox::Clock::now() - chegada_;
    emit caixaRegistrada(std::chrono::duration<double, std::milli>(decorrido).count());
}

// ---- the equipment's text ---------------------------------------------------------------------

QString TThreadLeitura::GetValue() {
    // Cleared here so that an error from the previous box cannot refuse the next one.
    vERRO.clear();
    janela_.Monitoragem(u"Inicio GetValue"_s);
    return ligacao_->proximoTexto(parada_.get_token());
}

// Finds the pre-label by the parameter name the caller passes, since the statement differs by
// supplier. On success it leaves the line number in vLinhaProducao, which lerLinhaDaPreEtiqueta
// needs; with no row it sets the error and keeps the old number.
bool TThreadLeitura::lerPreEtiqueta(const QString& parametro, const Variant& valor) {
    db::Query& q = *Q_PreEtiquetaGetValue;
    q.close();
    q.setParam(parametro, valor);
    q.open();
    if (q.isEmpty()) {
        vERRO = erro(CodigoErro::ERROR_0004);
        return false;
    }
    vLinhaProducao = q.field(u"id_linha_producao"_s).asInteger();
    return true;
}

bool TThreadLeitura::lerLinhaDaPreEtiqueta() {
    Q_LinhaProducao->close();
    Q_LinhaProducao->setParam(u"id_linha_producao"_s, vLinhaProducao);
    Q_LinhaProducao->open();
    if (Q_LinhaProducao->isEmpty()) {
        vERRO = erro(CodigoErro::ERROR_0014);
        return false;
    }
    // From here on the box's own line decides whether an error label is printed, replacing the
    // value read in preparar. If the line is not found, the earlier value stays.
    vImprimiEtiquetaErro = Q_LinhaProducao->field(u"imprime_etiqueta_erro"_s).asInteger();
    return true;
}

// ---- decoding the station string --------------------------------------------------------------

// What no decoding can read as a station string: a control character, fewer characters than
// its codes and flags take, a product code, pre-label or piece count that is no number.
bool TThreadLeitura::stringMalformada(const QString& texto) {
    if (texto.size() < kTamanhoCodigos || TextFormat::visible(texto) != texto)
        return true;
    bool preEtiqueta = false;
    // The pre-label has ten digits and may exceed a 32-bit integer, so it is parsed as a general
    // number, unlike the nine-digit product code.
    TextFormat::parseNumber(texto.mid(9, 10), &preEtiqueta);
    // The conversions are tried here so that bad digits become a refusal; thrown later from
    // DecodificarRetorno, the same exception would end the cycle.
    try {
        ConversoesEstacao::inteiro(texto.mid(0, 9));
        ConversoesEstacao::inteiro(texto.mid(22, 2));
    } catch (const std::exception&) {
        return true;
    }
    return !preEtiqueta;
}

// Reads fixed positions, counted from 0: product code 0 to 8, pre-label 9 to 18, temperature 19,
// line type 20, pieces 22 and 23, weight from 25. Each step runs only while vERRO is empty, so the
// order of the steps decides which error is reported when several apply.
void TThreadLeitura::DecodificarRetorno() {
    // Equipment that sends what is no station string gets its text refused, and the line goes on.
    if (vERRO.isEmpty() && stringMalformada(FRetorno))
        vERRO = TabelaErros::textoErro0019(FRetorno);
    if (vERRO.isEmpty()) {
        const QString codigo = FRetorno.mid(0, 9);
        // Going through an integer drops leading zeros: "000001234" becomes "1234", and nine zeros
        // become "0", which is refused.
        FCodigoProduto =
            codigo.isEmpty() ? QString() : QString::number(ConversoesEstacao::inteiro(codigo));
        if (FCodigoProduto.isEmpty() || FCodigoProduto == u"0"_s)
            vERRO = erro(CodigoErro::ERROR_0001);
    }
    if (vERRO.isEmpty()) {
        FNumeroCaixa = FRetorno.mid(9, 10);
        if (FNumeroCaixa.isEmpty() || FNumeroCaixa == u"0000000000"_s)
            vERRO = erro(CodigoErro::ERROR_0001);
    }
    // Checked before the pre-label itself is looked up, so a used one is reported with ERROR_0005
    // and the later checks do not run.
    if (vERRO.isEmpty())
        verificarPreEtiquetaUtilizada();
    if (vERRO.isEmpty())
        verificarPreEtiqueta();
    if (vERRO.isEmpty())
        lerSif();
    if (vERRO.isEmpty()) {
        FTemperatura = FRetorno.mid(19, 1);
        FTipoLinha = FRetorno.mid(20, 1);
    }
    if (vERRO.isEmpty())
        decodificarPeso();
    if (vERRO.isEmpty()) {
        FPecas = FRetorno.mid(22, 2);
        // Only Asuan boxes must carry a piece count; for other suppliers "00" is accepted here.
        if (ehAsuan() && (FPecas.isEmpty() || FPecas == u"00"_s))
            vERRO = erro(CodigoErro::ERROR_0010);
    }
    if (vERRO.isEmpty())
        decodificarOrigem();
    if (vERRO.isEmpty())
        decodificarAlmoxarifado();
    if (vERRO.isEmpty()) {
        producao = false;
        reprocessa = false;
        reimpressao = false;
        // The setting is looked up only while no value is held. A missing setting is stored as 0,
        // which then counts as a held value.
        if (utiliza_rendimento.isNullOrUnassigned() || utiliza_rendimento.toText().isEmpty()) {
            const Variant valor = host::U_KORVO::BuscaConfiguracao(u"utiliza_rendimento"_s);
            utiliza_rendimento = valor.isNullOrUnassigned() ? Variant(0) : valor;
        }
    }
}

void TThreadLeitura::verificarPreEtiquetaUtilizada() {
    db::Query& q = *Q_PreEtiquetaUtilizada;
    q.close();
    q.setParam(u"id_pre_etiqueta"_s, Rotinas::ConverterTextoReal(FNumeroCaixa, 0));
    q.open();
    if (!q.isEmpty())
        vERRO = erro(CodigoErro::ERROR_0005);
}

void TThreadLeitura::verificarPreEtiqueta() {
    db::Query& q = *Q_PreEtiquetaLinha;
    q.close();
    q.setParam(u"id_pre_etiqueta"_s, Rotinas::ConverterTextoReal(FNumeroCaixa, 0));
    q.open();
    if (q.isEmpty()) {
        vERRO = erro(CodigoErro::ERROR_0004);
        return;
    }
    vLinhaProducao = q.field(u"id_linha_producao"_s).asInteger();
    vEmpresa = q.field(u"codigo_empresa"_s).asFloat();
    // The result is not tested because a failure is already in vERRO, where the sample check below
    // may still replace it.
    lerLinhaDaPreEtiqueta();
    // A sample that was not collected outweighs an inactive line.
    if (q.field(u"amostra"_s).asString() == u"S"_s && q.field(u"data_coleta_amostra"_s).isNull())
        vERRO = erro(CodigoErro::ERROR_0018);
}

// A company without a row gives 0 instead of an error, so the box goes on.
void TThreadLeitura::lerSif() {
    db::Query& q = *Q_SifEmpresa;
    q.close();
    q.setParam(u"codigo_empresa"_s, vEmpresa);
    q.open();
    janela_.setCodigoSIF(q.isEmpty() ? 0 : q.field(u"sif"_s).asInteger());
}

// The text is in grams and the stored weight in kilograms: "12500g" loses its "g", parses as 12500
// and gives 12.5. A text that is no number, or a weight of zero or less, is refused.
void TThreadLeitura::decodificarPeso() {
    FPeso = FRetorno.mid(25);
    const qsizetype g = FPeso.indexOf(u'g');
    if (g >= 0)
        FPeso.remove(g, 1);
    bool numero = false;
    const double gramas = TextFormat::parseNumber(FPeso, &numero);
    Peso_Gravar = numero ? gramas / 1000 : 0;
    if (!numero || Peso_Gravar <= 0)
        vERRO = erro(CodigoErro::ERROR_0002);
}

// Needs the line record that verificarPreEtiqueta opened. Of the known processes only "D" changes,
// to "P"; the others keep their letter, and an unknown one leaves Origem untouched.
void TThreadLeitura::decodificarOrigem() {
    Operacao = Q_LinhaProducao->field(u"tipo_processo"_s).asString();
    v_origem = Operacao;
    static const QHash<QString, QString> origens{
        {u"D"_s, u"P"_s}, {u"E"_s, u"E"_s}, {u"M"_s, u"M"_s}, {u"I"_s, u"I"_s}, {u"T"_s, u"T"_s}};
    const auto origem = origens.constFind(Operacao);
    if (origem != origens.constEnd())
        Origem = *origem;
}

// The first source that applies wins: the process if its code is above 0, then the line if its
// field is not null, then the production order. With 0 in the process and 12 in the line the
// result is 12; a 0 stored in the line is also taken, because only null passes on to the order.
void TThreadLeitura::decodificarAlmoxarifado() {
    const double doProcesso = janela_.Q_Processo().field(u"CODIGO_ALMOXARIFADO"_s).asFloat();
    const db::Field daLinha = Q_LinhaProducao->field(u"codigo_almoxarifado_producao"_s);
    if (doProcesso > 0)
        codigo_almoxarifado = doProcesso;
    else if (!daLinha.isNull())
        codigo_almoxarifado = daLinha.asFloat();
    else
        codigo_almoxarifado = Q_OrdemProducao->field(u"codigo_almoxarifado"_s).asFloat();
}

} // namespace korvo::station
