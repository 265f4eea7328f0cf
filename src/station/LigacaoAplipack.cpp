/*
 * Receives one text message per box from the equipment over a kept-up TCP connection and turns it
 * into the station string. abrir sets up the client, which fills the shared queue fila_;
 * proximoTexto takes messages out of it on the cycle's thread, drops repeats, checks the format
 * and looks the pre-label up. Refusals travel through the cycle's vERRO, which is expected to be
 * empty when a box begins. Client and socket are touched through queued or main-thread calls,
 * because the cycle runs on another thread.
 */
#include "station/LigacaoAplipack.h"

#include "labels/ChamadaThreadPrincipal.h"
#include "platform/TextFormat.h"
#include "platform/db/Query.h"
#include "production/TabelaErros.h"
#include "station/ClienteEquipamento.h"
#include "station/ConversoesEstacao.h"
#include "station/StationController.h"
#include "station/TThreadLeitura.h"
#include "weighing/Rotinas.h"
#include "weighing/TClientSocket.h"

#include <QThread>

namespace korvo::station {

using namespace Qt::StringLiterals;
using production::CodigoErro;
using production::TabelaErros;
using weighing::Rotinas;

namespace {
const QString kAguardandoConexao = u"Aguardando conexão com o equipamento"_s;
const QString kAguardandoMensagem = u"ERP Disponível - Aguardando Retorno Server Aplipack..."_s;
} // namespace

LigacaoAplipack::LigacaoAplipack(TThreadLeitura& ciclo) : ciclo_(ciclo) {}

bool LigacaoAplipack::abrir() {
    StationController& janela = ciclo_.janela();
    const ParametrosEstacao& parametros = janela.parametros();
    ClienteEquipamento* cliente = ciclo_.criarComponente<ClienteEquipamento>();
    cliente_ = cliente;
    ConexaoEquipamento::Config config;
    config.regras = {parametros.messageMaxBytes, false};
    config.pausaMs = parametros.messageGapMs;
    cliente->configurar(fila_, config);
    // The queue may report free space from the thread that takes messages out, so the resume call
    // is posted to the client's own thread. Calling retomarLeitura directly would use the socket
    // from the wrong thread.
    fila_->aoLiberarEspaco([cliente = QPointer<ClienteEquipamento>(cliente)] {
        QMetaObject::invokeMethod(
            cliente, [cliente] { cliente->retomarLeitura(); }, Qt::QueuedConnection);
    });
    // The client is both sender and context, so these connections end with it; the window is held
    // by plain pointer and must outlive the client.
    QObject::connect(cliente, &ClienteEquipamento::perdido, cliente,
                     [janela = &janela] { avisarConexao(*janela, true); });
    QObject::connect(cliente, &ClienteEquipamento::restabelecido, cliente,
                     [janela = &janela] { avisarConexao(*janela, false); });
    weighing::TClientSocket* socket = cliente->socket();
    Rotinas::FecharDispositivo(socket);
    // Blocks the caller for a quarter of a second between closing the socket and connecting it
    // again.
    QThread::msleep(250);
    const db::Query& linha = ciclo_.linhaDoFornecedor();
    cliente->manter(linha.field(u"host_automatizacao"_s).asString(),
                    static_cast<quint16>(linha.field(u"port_automatizacao"_s).asInteger()));
    Rotinas::VerificarConexaoSocket(socket, janela.notifier());
    // An absent equipment does not fail the opening: the cycle starts, and estado reports
    // Aguardando until the client is connected.
    return true;
}

// Once per loss and once when it is back: the operator sees why no box comes.
void LigacaoAplipack::avisarConexao(StationController& janela, bool perdida) {
    if (perdida) {
        janela.Monitoragem(kAguardandoConexao);
        janela.setProgresso(kAguardandoConexao);
    } else {
        janela.Monitoragem(u"Conexão com o equipamento restabelecida"_s);
        janela.setProgresso(kAguardandoMensagem);
    }
}

QString LigacaoAplipack::proximoTexto(std::stop_token parada) {
    Mailbox& mailbox = ciclo_.janela().mailbox();
    for (;;) {
        std::optional<MensagemRecebida> recebida = fila_->retirar(parada);
        if (!recebida)
            return {};
        const QString mensagem = TextFormat::trim(recebida->texto);
        // The same message again is not handled until another one has come.
        if (mensagem.isEmpty() || mensagem == mailbox.get(Mailbox::ControleValor))
            continue;
        // Arrival is marked with the time the message was received, before it is judged, so a
        // refused box carries its real time too.
        ciclo_.marcarChegada(recebida->chegada);
        ciclo_.janela().Monitoragem(u"Retorno PLC: "_s + TextFormat::visible(mensagem));
        // Stored before the checks below, so a refused message counts as handled and its
        // repetition is skipped as well.
        mailbox.set(Mailbox::ControleValor, mensagem);
        if (mensagem.contains(u"NO LEIDO"_s)) {
            ciclo_.vERRO = TabelaErros::texto(CodigoErro::ERROR_0023);
            return {};
        }
        // The refused text itself is returned along with vERRO, unlike "NO LEIDO", which gives an
        // empty text.
        if (recebida->excedida || malformada(mensagem)) {
            ciclo_.vERRO = TabelaErros::textoErro0019(mensagem);
            return mensagem;
        }
        return montarStringEstacao(mensagem);
    }
}

// Expects trimmed text. The conversions are run only to see whether they throw, so
// montarStringEstacao can repeat them on an accepted message without failing.
bool LigacaoAplipack::malformada(const QString& mensagem) {
    if (mensagem.size() != kTamanhoMensagem || TextFormat::visible(mensagem) != mensagem)
        return true;
    try {
        ConversoesEstacao::inteiro(mensagem.mid(10, 6));
        ConversoesEstacao::decimalComPonto(mensagem.mid(20, 5));
    } catch (const std::exception&) {
        return true;
    }
    return false;
}

// Positions 3-9 the alphanumeric pre-label, 11-16 the product, 17-19 the pieces, 21-25 the
// weight in kilograms with a "." decimal point.
QString LigacaoAplipack::montarStringEstacao(const QString& mensagem) {
    const QString id = mensagem.mid(2, 7);
    // Kilograms become grams: "12.50" at positions 21-25 is read as 12.5 and gives 12500.
    const QString gramas =
        TextFormat::formatGeneral(ConversoesEstacao::decimalComPonto(mensagem.mid(20, 5)) * 1000);
    if (id.isEmpty() || id == u"000000"_s)
        ciclo_.vERRO = TabelaErros::texto(CodigoErro::ERROR_0001);
    QString preEtiqueta;
    // Q_PreEtiquetaGetValue is read only after lerPreEtiqueta has succeeded; with an error already
    // set, neither lookup runs.
    if (ciclo_.vERRO.isEmpty() &&
        ciclo_.lerPreEtiqueta(u"vIdAlfanumerico"_s, id.isEmpty() ? Variant(u"0"_s) : Variant(id))) {
        preEtiqueta = ciclo_.Q_PreEtiquetaGetValue->field(u"id_pre_etiqueta"_s).asString();
        ciclo_.lerLinhaDaPreEtiqueta();
    }
    // Checked after both lookups, so an error text left by any step above ends the box without a
    // station string.
    if (!ciclo_.vERRO.isEmpty())
        return {};
    const QString produto = QString::number(ConversoesEstacao::inteiro(mensagem.mid(10, 6)));
    return ConversoesEstacao::completarZeros(produto, 9) +
           ConversoesEstacao::completarZeros(preEtiqueta, 10) + u"R1"_s + mensagem.mid(16, 3) +
           u"%"_s + gramas + u"g"_s;
}

void LigacaoAplipack::aguardando() {
    // A local copy, so the posted lambda depends on neither this link nor a living client: a
    // destroyed client reads as null.
    const QPointer<ClienteEquipamento> cliente = cliente_;
    ciclo_.janela().setProgressoDoCiclo(kAguardandoMensagem);
    // While the equipment is away the progress keeps saying so.
    QMetaObject::invokeMethod(
        &ciclo_.janela(),
        [cliente, janela = &ciclo_.janela()] {
            if (cliente && !cliente->conectado())
                janela->setProgresso(kAguardandoConexao);
        },
        Qt::QueuedConnection);
}

void LigacaoAplipack::sincronizar() {
    ciclo_.janela().setProgressoDoCiclo(u"Executando Processo..."_s);
}

void LigacaoAplipack::desconectar() {
    // The socket belongs to the main thread, so the release is handed over to it; a client already
    // destroyed leaves nothing to do.
    const QPointer<ClienteEquipamento> cliente = cliente_;
    labels::ChamadaThreadPrincipal::executar([cliente] {
        if (cliente) {
            cliente->soltar();
            Rotinas::FecharDispositivo(cliente->socket());
        }
    });
}

void LigacaoAplipack::fechar() {
    // The client is let go before the queue is emptied, otherwise it could still add messages
    // behind the clearing.
    desconectar();
    fila_->esvaziar();
}

LigacaoEquipamento::Estado LigacaoAplipack::estado() const {
    if (!cliente_)
        return Estado::Fechada;
    return cliente_->conectado() ? Estado::Pronta : Estado::Aguardando;
}

} // namespace korvo::station
