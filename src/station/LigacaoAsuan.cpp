#include "station/LigacaoAsuan.h"

#include "platform/db/Query.h"
#include "station/ConversoesEstacao.h"
#include "station/StationController.h"
#include "station/StationLog.h"
#include "station/StationStatements.h"
#include "station/TThreadLeitura.h"
#include "station/VigiaParada.h"

#include <condition_variable>
#include <mutex>

namespace korvo::station {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using production::CodigoErro;
using production::TabelaErros;

namespace {

// How often DTR is read while nothing would wake the wait: without a subscription, while DTR
// stays "1" over a box already handled (the PLC may put the next box in the data tags without
// touching DTR), and until the subscription has seen the station's reset of DTR.
constexpr std::chrono::milliseconds kIntervaloDtr{10};
// With a subscription, DTR and DSR are still read this often: a missed change or a DSR that
// the PLC no longer sees at "1" is put right within it.
constexpr std::chrono::milliseconds kVerificacao{1000};
// The subscription is waited on in slices this long, so that a stop ends the wait.
constexpr std::chrono::milliseconds kFatiaEspera{100};
// A lost connection is rebuilt after a pause that doubles from the first to the last.
constexpr std::chrono::milliseconds kPausaInicial{500};
constexpr std::chrono::milliseconds kPausaMaxima{5000};
// Each step of connecting while rebuilding: a PLC that answers at all answers within it, and a
// stop cannot cut connecting short.
constexpr std::chrono::milliseconds kLimiteReconexao{700};
// A call still running this long after a stop was requested is cancelled.
constexpr std::chrono::milliseconds kGracaParada{300};

const QString kSemComunicacao = u"PLC sem comunicação - reconectando..."_s;
const QString kRestabelecida = u"Comunicação com o PLC restabelecida"_s;
const QString kAguardandoRetorno = u"ERP Disponível - Aguardando Retorno..."_s;

// Sleeps until the time is up or a stop is requested; false when stopped.
bool dormir(std::stop_token parada, std::chrono::milliseconds tempo) {
    std::mutex mutex;
    std::condition_variable_any acordar;
    std::unique_lock trava(mutex);
    acordar.wait_for(trava, parada, tempo, [] { return false; });
    return !parada.stop_requested();
}

} // namespace

LigacaoAsuan::LigacaoAsuan(TThreadLeitura& ciclo) : ciclo_(ciclo) {}

// The watch first (it cancels calls on the connection), then the connection, let go here when
// the cycle never ran.
LigacaoAsuan::~LigacaoAsuan() {
    vigia_.reset();
    conexao_.reset();
}

// The library, the tag names of this workstation, the connection, the slots 98, 99 and 0-31 and
// the watch on DTR. The first failure ends the preparation; the station stays stopped.
bool LigacaoAsuan::abrir() {
    StationController& janela = ciclo_.janela();
    ciclo_.QtdeTagLeitura = 31;
    conexao_ = std::make_unique<ConexaoPlc>();
    vigia_ = std::make_unique<VigiaParada>([c = conexao_.get()] { c->cancelar(); }, kGracaParada);
    BibliotecaTags& biblioteca = conexao_->biblioteca();
    if (!biblioteca.carregar(janela.pastasBibliotecaTags())) {
        janela.notifier().warning(biblioteca.erro());
        return falhar(CodigoErro::ERROR_9994, true);
    }
    if (!lerNomesTags())
        return falhar(CodigoErro::ERROR_9994, true);
    switch (conexao_->conectar(tags(), /*listarItens=*/true, {})) {
    case ConexaoPlc::Etapa::Servidor:
        janela.notifier().warning(TabelaErros::texto(CodigoErro::ERROR_9995));
        return falhar(CodigoErro::ERROR_9995, false);
    case ConexaoPlc::Etapa::Identificador:
        return falhar(CodigoErro::ERROR_9996, true);
    case ConexaoPlc::Etapa::Dados:
        return falhar(CodigoErro::ERROR_9993, true);
    case ConexaoPlc::Etapa::Pronta:
        break;
    }
    return true;
}

// The failure also goes to the monitor log: a station without a window has no other place
// that says why it did not start.
bool LigacaoAsuan::falhar(CodigoErro codigo, bool registrar) {
    conexao_->desconectar();
    ciclo_.janela().Monitoragem(u"ERRO: "_s + TabelaErros::texto(codigo));
    return ciclo_.falhaPreparacao(codigo, registrar);
}

bool LigacaoAsuan::lerNomesTags() {
    StationController& janela = ciclo_.janela();
    try {
        db::Query plc(janela.database(), StationStatements::ParametrosPLC);
        plc.setParam(u"codigo_empresa"_s, janela.Q_Empresa().field(u"codigo_empresa"_s).value());
        plc.setParam(u"estacao"_s, janela.edtestacao());
        plc.open();
        ciclo_.TagServer = plc.field(u"PLC_TAG_SERVER"_s).asString();
        ciclo_.TagIdent = plc.field(u"PLC_TAG_IDENTIFICADOR"_s).asString();
        ciclo_.TagRead = plc.field(u"PLC_TAG_READ_ITEM1"_s).asString();
        ciclo_.TagWrite = plc.field(u"PLC_TAG_WRITE_ITEM1"_s).asString();
    } catch (const std::exception& e) {
        qCWarning(lcStation) << "tag names not read:" << e.what();
        ciclo_.TagServer.clear();
    }
    return !ciclo_.TagServer.isEmpty() && !ciclo_.TagIdent.isEmpty() && !ciclo_.TagRead.isEmpty() &&
           !ciclo_.TagWrite.isEmpty();
}

ConexaoPlc::Tags LigacaoAsuan::tags() const {
    return {ciclo_.TagServer, ciclo_.TagWrite, ciclo_.TagIdent, ciclo_.TagRead,
            ciclo_.QtdeTagLeitura};
}

// ---- waiting for a box (cycle thread) ---------------------------------------------------------

// Returns with the next box's text, with an empty text and the cycle's error set (a fault to
// record), or empty on a stop. Its lines go to the monitor log when the wait starts and when
// what it reads changes, never per look.
QString LigacaoAsuan::proximoTexto(std::stop_token parada) {
    vigia_->vigiar(parada);
    ciclo_.janela().Monitoragem(
        u"Info: Aguardando DTR = 1 para inciar leitura da tag's \"GetValue myitemdata99\""_s);
    Espera espera;
    while (!parada.stop_requested() && !parando_) {
        if (!conexao_->utilizavel()) {
            if (!perdaRegistrada_)
                return registrarPerda(parada);
            if (!reconectar(parada))
                break;
            espera = {};
            continue;
        }
        const Clock::time_point visto = Clock::now();
        const ConexaoPlc::Leitura leitura = ler();
        if (leitura.perdida)
            continue;
        if (const std::optional<QString> resultado = avaliar(leitura, espera, visto))
            return *resultado;
        // Looked at often while a box waits on the PLC (DTR "1" over a box already handled)
        // and while the subscription cannot tell the next "1".
        const bool caixaNaMesa = leitura.dtrLido && leitura.dtr == u"1"_s;
        const bool assinaturaCega = !conexao_->assinada() || conexao_->dtrAvisadoEmUm();
        aguardarMudanca(parada, caixaNaMesa || assinaturaCega ? kIntervaloDtr : kVerificacao);
    }
    return {};
}

// What one look gives: a box, a fault to record (empty text, the cycle's error set), or
// nothing yet.
std::optional<QString> LigacaoAsuan::avaliar(const ConexaoPlc::Leitura& leitura, Espera& espera,
                                             Clock::time_point visto) {
    if (!leitura.dtrLido) {
        if (falhaDtr_)
            return std::nullopt;
        falhaDtr_ = true;
        return recusar(CodigoErro::ERROR_9996, visto);
    }
    falhaDtr_ = false;
    logarDtr(leitura.dtr, espera);
    if (leitura.dtr != u"1"_s) {
        falhaDados_ = false;
        espera.dados.reset();
        reafirmarDsr(leitura);
        return std::nullopt;
    }
    if (!leitura.dadosLidos) {
        if (falhaDados_)
            return std::nullopt;
        falhaDados_ = true;
        ciclo_.janela().Monitoragem(u"Try Balança DATA"_s);
        return recusar(CodigoErro::ERROR_9997, visto);
    }
    falhaDados_ = false;
    const bool nova = espera.dados != leitura.dados;
    espera.dados = leitura.dados;
    const QString lida = montarCaixa(leitura.dados, nova);
    const bool repetida = lida == ciclo_.FStringAnterior || lida == ultimaCaixa_;
    if (nova) {
        StationController& janela = ciclo_.janela();
        janela.Monitoragem(u"String Lida Atual = "_s + lida);
        janela.Monitoragem(u"FStringAnterior = "_s + ciclo_.FStringAnterior);
        janela.Monitoragem(u"Valor Retorno Balanca: "_s + (repetida ? QString() : lida));
    }
    if (repetida)
        return std::nullopt;
    ultimaCaixa_ = lida;
    ciclo_.marcarChegada(visto);
    return lida;
}

// The character of each data tag's code; an empty tag adds nothing. A code that is no number
// raises a conversion error, which ends the cycle.
QString LigacaoAsuan::montarCaixa(const QStringList& dados, bool registrar) {
    StationController& janela = ciclo_.janela();
    if (registrar)
        janela.Monitoragem(u"Try Balança DATA"_s);
    QString lida;
    for (qsizetype i = 0; i < dados.size(); ++i) {
        const QString& valor = dados.at(i);
        if (registrar)
            janela.Monitoragem(u"\"GetValue myitemdata%1\" : valor retornado "_s.arg(i) + valor);
        if (!valor.isEmpty())
            lida += QChar(static_cast<char16_t>(ConversoesEstacao::inteiro(valor)));
    }
    return lida;
}

void LigacaoAsuan::logarDtr(const QString& dtr, Espera& espera) {
    if (espera.dtr == dtr)
        return;
    espera.dtr = dtr;
    ciclo_.janela().Monitoragem(u"Valor DTR = "_s + dtr);
}

// While the station waits, the PLC must see DSR at "1": a stop of an older cycle that ended
// after this one started may have written "0".
void LigacaoAsuan::reafirmarDsr(const ConexaoPlc::Leitura& leitura) {
    if (leitura.dsrLido && leitura.dsr != u"1"_s && escrever(kSlotDsr, u"1"_s))
        ciclo_.janela().Monitoragem(u"DSR: "_s + ciclo_.TagWrite + u" = 1"_s);
}

void LigacaoAsuan::aguardarMudanca(std::stop_token parada, std::chrono::milliseconds intervalo) {
    if (!conexao_->assinada()) {
        dormir(parada, intervalo);
        return;
    }
    const Clock::time_point fim = Clock::now() + intervalo;
    while (!parada.stop_requested()) {
        const auto resta = std::chrono::ceil<std::chrono::milliseconds>(fim - Clock::now());
        if (resta <= 0ms || conexao_->aguardarDtr(std::min(resta, kFatiaEspera)))
            return;
    }
}

QString LigacaoAsuan::recusar(CodigoErro codigo, Clock::time_point visto) {
    ciclo_.vERRO = TabelaErros::texto(codigo);
    ciclo_.marcarChegada(visto);
    return {};
}

// ---- a lost connection (cycle thread) ---------------------------------------------------------

// One refused record for the loss; nothing more until it is back.
QString LigacaoAsuan::registrarPerda(std::stop_token parada) {
    const Clock::time_point visto = Clock::now();
    if (parada.stop_requested() || parando_)
        return {};
    perdaRegistrada_ = true;
    qCWarning(lcStation) << "PLC connection lost:" << ciclo_.TagServer;
    StationController& janela = ciclo_.janela();
    janela.setProgressoDoCiclo(kSemComunicacao);
    janela.Monitoragem(kSemComunicacao);
    return recusar(CodigoErro::ERROR_9996, visto);
}

// Connect, group, items and watch again, after a pause that grows, until the PLC is back (true)
// or the cycle stops (false).
bool LigacaoAsuan::reconectar(std::stop_token parada) {
    std::chrono::milliseconds pausa = kPausaInicial;
    for (;;) {
        conexao_->desconectar();
        if (!dormir(parada, pausa) || parando_)
            return false;
        pausa = std::min(pausa * 2, kPausaMaxima);
        ConexaoPlc::Etapa etapa = ConexaoPlc::Etapa::Servidor;
        {
            const VigiaParada::Chamada chamada = vigia_->chamada();
            etapa = conexao_->conectar(tags(), /*listarItens=*/false, kLimiteReconexao);
        }
        if (parada.stop_requested() || parando_)
            return false;
        if (etapa == ConexaoPlc::Etapa::Pronta)
            break;
        qCInfo(lcStation) << "PLC not back yet, next attempt in" << pausa.count() << "ms";
    }
    perdaRegistrada_ = false;
    falhaDtr_ = false;
    falhaDados_ = false;
    qCInfo(lcStation) << "PLC connection rebuilt:" << ciclo_.TagServer;
    ciclo_.janela().Monitoragem(kRestabelecida);
    aguardando();
    return true;
}

ConexaoPlc::Leitura LigacaoAsuan::ler() {
    const VigiaParada::Chamada chamada = vigia_->chamada();
    return conexao_->ler();
}

bool LigacaoAsuan::escrever(int slot, const QString& valor) {
    const VigiaParada::Chamada chamada = vigia_->chamada();
    return conexao_->escrever(slot, valor) == BibliotecaTags::Resultado::Ok;
}

// ---- the handshake (cycle thread) -------------------------------------------------------------

void LigacaoAsuan::aguardando() {
    StationController& janela = ciclo_.janela();
    if (!escrever(kSlotDsr, u"1"_s)) {
        janela.setProgressoDoCiclo(kSemComunicacao);
        return;
    }
    janela.setProgressoDoCiclo(kAguardandoRetorno);
    janela.Monitoragem(u"DSR: "_s + ciclo_.TagWrite + u" = 1"_s);
}

void LigacaoAsuan::sincronizar() {
    StationController& janela = ciclo_.janela();
    const bool dsr = escrever(kSlotDsr, u"0"_s);
    janela.setProgressoDoCiclo(u"Processando Retorno..."_s);
    if (dsr)
        janela.Monitoragem(u"DSR: "_s + ciclo_.TagWrite + u" = 0"_s);
    if (escrever(kSlotDtr, u"0"_s))
        janela.Monitoragem(u"DTR: "_s + ciclo_.TagIdent + u" = 0"_s);
}

// ---- the end ----------------------------------------------------------------------------------

// The controller's stop (main thread): the cycle's thread lets go of the PLC as it ends.
void LigacaoAsuan::desconectar() {
    parando_ = true;
}

// The cycle ends (its thread): the PLC is told that the station no longer waits (DSR "0"), then
// every item, the group and the connection are released.
void LigacaoAsuan::fechar() {
    if (conexao_ && conexao_->utilizavel())
        escrever(kSlotDsr, u"0"_s);
    if (conexao_) {
        const VigiaParada::Chamada chamada = vigia_->chamada();
        conexao_->desconectar();
    }
    fechada_ = true;
}

LigacaoEquipamento::Estado LigacaoAsuan::estado() const {
    if (fechada_ || !conexao_)
        return Estado::Fechada;
    return conexao_->utilizavel() ? Estado::Pronta : Estado::Aguardando;
}

} // namespace korvo::station
