/*
 * Builds a box's station string from a serial reader's text and the weight of a serial or TCP
 * scale. abrir creates the ports and configures the one scale that parametroPeriferico selects;
 * the devices' signals go to the StationController, and the cycle's thread picks the texts up from
 * its Mailbox. proximoTexto waits for the reader, checks the pre-label, then runs the weighing
 * window, where pesagemAtiva decides whether LeituraGenerica reads anything. Errors are left in
 * the cycle's vERRO beside the returned text.
 */
#include "station/LigacaoLeitorBalanca.h"

#include "host/U_KORVO.h"
#include "labels/ChamadaThreadPrincipal.h"
#include "platform/Error.h"
#include "platform/OleDate.h"
#include "platform/TextFormat.h"
#include "platform/db/Query.h"
#include "production/TabelaErros.h"
#include "station/StationController.h"
#include "station/TThreadLeitura.h"
#include "weighing/Rotinas.h"
#include "weighing/TClientSocket.h"
#include "weighing/TComDataPacket.h"
#include "weighing/TComPort.h"

#include <QThread>

#include <algorithm>

namespace korvo::station {

using namespace Qt::StringLiterals;
using production::CodigoErro;
using production::TabelaErros;
using weighing::Rotinas;

namespace {
// Stands in for a reader text of the wrong length, so the cycle still gets a non-empty text
// together with the error.
const QString kReaderFailure = u"00000000000000000000000000000g"_s;
// Length after trimming; characters 10 to 19 of such a text are the pre-label id.
constexpr int kTamanhoLeitura = 25;
} // namespace

LigacaoLeitorBalanca::LigacaoLeitorBalanca(TThreadLeitura& ciclo) : ciclo_(ciclo) {}

// The reader's and the scale's ports with their packet splitters, the station's default scale
// (none: the operator is told and the cycle is not created), the scale's TCP client and
// parser, then the scale set-up in its order.
bool LigacaoLeitorBalanca::abrir() {
    StationController& janela = ciclo_.janela();
    ComPortLeitor = ciclo_.criarComponente<weighing::TComPort>();
    DataPacketLeitor = ciclo_.criarComponente<weighing::TComDataPacket>();
    // A reader text of any length ends as a record: an overlong one shows cut.
    DataPacketLeitor->setMaxBufferSize(janela.parametros().messageMaxBytes);
    QObject::connect(DataPacketLeitor, &weighing::TComDataPacket::packet, &janela,
                     &StationController::DataPacketLeitorPacket);
    ComPortBalanca = ciclo_.criarComponente<weighing::TComPort>();
    DataPacketBalanca = ciclo_.criarComponente<weighing::TComDataPacket>();
    QObject::connect(DataPacketBalanca, &weighing::TComDataPacket::packet, &janela,
                     &StationController::DataPacketBalancaPacket);

    db::Query& balanca = *ciclo_.Q_Balanca;
    const int empresa = janela.Q_Empresa().field(u"codigo_empresa"_s).asInteger();
    balanca.setParam(u"CODIGO_EMPRESA"_s, empresa);
    balanca.setParam(u"NOME_ESTACAO"_s, host::U_KORVO::RetornaNomeEstacao());
    balanca.open();
    // Without a scale row the opening stops here, before the TCP client, the parser and the scale
    // parameters exist.
    if (balanca.isEmpty()) {
        janela.notifier().plainWarning(
            u"ATENÇÃO! Não existem balanças parametrizadas. Por favor verifique."_s);
        return false;
    }
    weighing::TClientSocket* cliente = ciclo_.criarComponente<weighing::TClientSocket>();
    ssClientBalanca = cliente;
    // The raw client pointer in the lambda is sound because the client is also the sender: no
    // signal comes once it is gone.
    QObject::connect(cliente, &QIODevice::readyRead, &janela,
                     [janela = &janela, cliente] { janela->ssClientBalancaRead(*cliente); });
    objBalanca = std::make_unique<weighing::TBalanca>();
    ciclo_.parametrizado = true;
    parametroPeriferico = Rotinas::BuscarParametrizacaoPeriferico(
        empresa, janela.nomeEstacao(), balanca.field(u"ID_PARAMETRO_BALANCA_ITEM"_s).asInteger());
    // This order matters: the list must exist before SetarConfiguracaoBalanca picks a serial port
    // from it, and parametroPeriferico, filled just above, is used by the steps that follow.
    CriaListaBalanca();
    SetarConfiguracaoLeitor();
    // For a routine other than "G" the parser keeps the values it was constructed with.
    if (parametroPeriferico.TipoRotinaBalanca == u"G"_s)
        SetarConfiguracaoBalancaGenerica();
    ciclo_.pesagemAtiva = false;
    SetarConfiguracaoBalanca();
    return true;
}

// ---- the scale set-up -------------------------------------------------------------------------

void LigacaoLeitorBalanca::CriaListaBalanca() {
    // The list is built once per link; a second call would otherwise add new devices and
    // invalidate positions already in use.
    if (listaCriada_)
        return;
    listaCriada_ = true;
    FListaDeBalanca.clear();
    StationController& janela = ciclo_.janela();
    db::Query& lista = *ciclo_.Q_ListaBalanca;
    const int empresa = janela.Q_Empresa().field(u"codigo_empresa"_s).asInteger();
    lista.setParam(u"CODIGO_EMPRESA"_s, empresa);
    lista.setParam(u"NOME_ESTACAO"_s, janela.nomeEstacao());
    lista.open();
    for (lista.first(); !lista.eof(); lista.next()) {
        const weighing::TParametrizacaoPeriferico item = Rotinas::BuscarParametrizacaoPeriferico(
            empresa, janela.nomeEstacao(), lista.field(u"ID_PARAMETRO_BALANCA_ITEM"_s).asInteger());
        // Only "S" and "I" rows add an entry, so positions count just those: rows "S", another
        // kind and "I" give the serial port position 0 and the TCP client position 1.
        // RetornaBalancaSerial is called with a position in this list.
        if (item.balancaComunicacao == u"S"_s)
            FListaDeBalanca.append(ciclo_.criarComponente<weighing::TComPort>());
        else if (item.balancaComunicacao == u"I"_s)
            FListaDeBalanca.append(ciclo_.criarComponente<weighing::TClientSocket>());
    }
}

QObject* LigacaoLeitorBalanca::RetornaBalancaLista(int posicao) const {
    // With two devices, positions 0 and 1 pass; -1 and 2 throw instead of reading outside the
    // list.
    if (posicao < 0 || posicao >= FListaDeBalanca.size())
        throw Error(u"List index out of bounds (%1)"_s.arg(posicao));
    return FListaDeBalanca.at(posicao);
}

weighing::TComPort* LigacaoLeitorBalanca::RetornaBalancaSerial(int posicao) const {
    // The list mixes serial ports and TCP clients, so a position that holds a client gives null
    // here and ends in the error below.
    auto* porta = qobject_cast<weighing::TComPort*>(RetornaBalancaLista(posicao));
    if (!porta)
        throw Error(u"Invalid class typecast"_s);
    return porta;
}

void LigacaoLeitorBalanca::SetarConfiguracaoBalancaGenerica() {
    // Copies the configured frame layout into the parser, whose numeric fields are mostly 16 bits
    // wide: positions, sizes and counts have to fit that range. The Prt1 protocol is on only for
    // the exact value 1.
    const weighing::TParametrizacaoPeriferico& p = parametroPeriferico;
    weighing::TBalanca& b = *objBalanca;
    b.FPosicaoCaracterEstabilizacao = static_cast<std::int16_t>(p.PosicoesInicioEstab);
    b.FCaracterPesoEstavel = p.CaracterEstab;
    b.FPosicaoInicioPeso = static_cast<std::int16_t>(p.PosicoesInicioPeso);
    b.FTamanhoPeso = static_cast<std::int16_t>(p.TamanhoString);
    b.FCasasDecimaisPeso = static_cast<std::int16_t>(p.NumeroDecimais);
    b.FUtilizaEstabilizacaoBalanca = static_cast<std::int16_t>(p.UtilizaEstabilizacaoBalanca);
    b.FQuantidadeVerificacoesPeso = static_cast<std::int16_t>(p.QuantidadeVerificacaoPeso);
    b.FUtilizaProtocoloPrt1 = p.protocoloBalancaPrix == 1;
    b.FTamanhoBuffer = static_cast<std::int16_t>(p.TamanhoBuffer);
    b.FCaracterInicioString = p.CaracterInicio;
}

void LigacaoLeitorBalanca::SetarConfiguracaoBalanca() {
    OperatorNotifier& notifier = ciclo_.janela().notifier();
    db::Query& balanca = *ciclo_.Q_Balanca;
    // Serial and network exclude each other: each branch closes the other kind of device before
    // opening its own. Any other communication code opens no scale.
    if (parametroPeriferico.balancaComunicacao == u"S"_s) {
        Rotinas::FecharDispositivo(ssClientBalanca);
        // Replaces the port made in abrir with the one at the row's INDICE; the packet splitter
        // has to be moved to it, or its frames would never be cut.
        ComPortBalanca = RetornaBalancaSerial(balanca.field(u"INDICE"_s).asInteger());
        DataPacketBalanca->setComPort(ComPortBalanca);
        const auto caracter = [](int codigo) {
            // Code 0 means no delimiter and gives an empty string; code 2, for example, gives the
            // single character U+0002.
            return codigo == 0 ? QString() : QString(QChar(codigo));
        };
        DataPacketBalanca->setStartString(caracter(parametroPeriferico.CaracterInicio));
        DataPacketBalanca->setStopString(caracter(parametroPeriferico.CaracterFim));
        // A port still open is closed first, so that AbrirPortaBalanca begins from a closed one
        // with the current parameters.
        if (ComPortBalanca->connected())
            ComPortBalanca->close();
        Rotinas::AbrirPortaBalanca(ComPortBalanca, parametroPeriferico, notifier);
        // Filled in before the detection, which receives the whole parameter record and so sees
        // the id of this scale item.
        parametroPeriferico.id_parametro_balanca_item =
            balanca.field(u"ID_PARAMETRO_BALANCA_ITEM"_s).value();
        Rotinas::DetectarPortaSerialBalanca(parametroPeriferico, *ComPortBalanca, notifier);
    } else if (parametroPeriferico.balancaComunicacao == u"I"_s && !ssClientBalanca->active()) {
        // Reached only while the client is inactive, so repeating the set-up does not cut a
        // running network connection.
        Rotinas::FecharDispositivo(ComPortBalanca);
        Rotinas::AbrirPortaBalanca(ssClientBalanca, parametroPeriferico, notifier);
        Rotinas::VerificarConexaoSocket(ssClientBalanca, notifier);
    }
}

void LigacaoLeitorBalanca::SetarConfiguracaoLeitor() {
    // The reader's settings come from the same record as the scale's, so parametroPeriferico must
    // be loaded before this call.
    Rotinas::AbrirPortaLeitor(ComPortLeitor, DataPacketLeitor, parametroPeriferico,
                              ciclo_.janela().notifier());
}

QString LigacaoLeitorBalanca::LeituraGenerica(const QString& vString) {
    // Outside the weighing window nothing is parsed, and Peso_Gravar keeps its value.
    if (!ciclo_.pesagemAtiva)
        return {};
    try {
        ciclo_.Peso_Gravar = 0;
        // A negative wait is raised to 0; converted to unsigned, -1 would become an enormous
        // sleep.
        QThread::msleep(static_cast<unsigned long>(std::max(0, parametroPeriferico.TempoEspera)));
        // Thrown inside the try on purpose of the handler below: a missing parser reaches the
        // operator by the same message box as a parsing error, and the box gets no weight.
        if (!objBalanca)
            throw Error(u"nenhuma balança configurada"_s);
        objBalanca->processarString(Variant(vString));
        // A string that holds no weight of its own never yields one (the parser's previous
        // weight is not this box's).
        if (!objBalanca->FPesoLido)
            return {};
        ciclo_.Peso_Gravar = static_cast<double>(objBalanca->FPeso);
        return TextFormat::formatGeneral(ciclo_.Peso_Gravar);
    } catch (const std::exception& e) {
        ciclo_.janela().notifier().messageBox(u"Erro na Rotina de Pesagem Genérica. Erro:"_s +
                                                  QString::fromUtf8(e.what()),
                                              u"Erro"_s, OperatorNotifier::Icon::Error);
        return {};
    }
}

// ---- one box ----------------------------------------------------------------------------------

// The reader's text, then (for a text of the right length and a known pre-label) the weighing
// window; the station string is the reader's text with the weight in grams and "g".
QString LigacaoLeitorBalanca::proximoTexto(std::stop_token parada) {
    const QString leitura = leituraDoLeitor(parada);
    if (leitura.isEmpty())
        return {};
    // Whatever the box's outcome, the ports start the next box with empty input buffers.
    struct Limpeza {
        // Declared after the empty-text return, so a stop clears nothing; from here on the
        // destructor runs on each way out, exceptions included.
        LigacaoLeitorBalanca& ligacao;
        ~Limpeza() { ligacao.limparBuffersSeriais(); }
    } limpeza{*this};
    if (leitura.size() != kTamanhoLeitura) {
        ciclo_.vERRO = TabelaErros::textoErro0019(leitura);
        return kReaderFailure;
    }
    const QString preEtiqueta = leitura.mid(9, 10);
    if (preEtiqueta.isEmpty() || preEtiqueta == u"0000000000"_s)
        ciclo_.vERRO = TabelaErros::texto(CodigoErro::ERROR_0001);
    // vLimite changes only when no error is set and both lookups succeed. janelaPesagem takes it
    // as milliseconds, so 5000 opens a window of five seconds.
    if (ciclo_.vERRO.isEmpty() &&
        ciclo_.lerPreEtiqueta(u"id_pre_etiqueta"_s, Rotinas::ConverterTextoReal(preEtiqueta, 0)) &&
        ciclo_.lerLinhaDaPreEtiqueta())
        ciclo_.vLimite = ciclo_.Q_LinhaProducao->field(u"timeout_pesagem"_s).asInteger();
    // With an error the reader's text goes back as it came, without weight or "g", and vERRO tells
    // why.
    QString resultado = leitura;
    if (ciclo_.vERRO.isEmpty()) {
        // The weight comes back in kilograms as text: "1.25" is parsed, multiplied to 1250 and
        // appended as "1250g". An empty text means that no frame in the window held a weight.
        const QString peso = janelaPesagem();
        if (!peso.isEmpty())
            resultado =
                leitura + TextFormat::formatGeneral(TextFormat::parseNumber(peso) * 1000) + u"g"_s;
        else
            ciclo_.vERRO = TabelaErros::texto(CodigoErro::ERROR_0002);
    }
    return resultado;
}

// The reader's trimmed text as soon as there is one; empty on a stop.
QString LigacaoLeitorBalanca::leituraDoLeitor(std::stop_token parada) {
    Mailbox& mailbox = ciclo_.janela().mailbox();
    for (;;) {
        // The version is taken before the text: a text that arrives between the two makes the wait
        // below return at once. In the opposite order that change could be slept through, as the
        // wait has no time limit.
        const std::uint64_t visto = mailbox.version();
        const QString leitura = TextFormat::trim(mailbox.get(Mailbox::RetornoComPortLeitor));
        if (!leitura.isEmpty()) {
            ciclo_.marcarChegada(mailbox.writtenAt(Mailbox::RetornoComPortLeitor));
            return leitura;
        }
        // Tested after the text, so a reading already in the mailbox is still handed over when a
        // stop is requested.
        if (parada.stop_requested())
            return {};
        mailbox.waitForChange(visto, Mailbox::Clock::time_point::max(), parada);
    }
}

// The weighing window lasts its whole time on a monotonic clock; the newest scale frame that
// arrived inside it and reads as a weight is the box's weight. Every turn with a frame reads it
// (the parser's wait, TempoEspera, sets the pace; without one only a new frame makes a turn).
// A line without a weighing time takes a single look at what the scale sent since the box
// began. A stop does not shorten the window: the box is being handled.
QString LigacaoLeitorBalanca::janelaPesagem() {
    Mailbox& mailbox = ciclo_.janela().mailbox();
    // Taken before Sincronizar, so a serial frame that comes in while it runs still belongs to
    // this box.
    const Mailbox::Clock::time_point inicio = Mailbox::Clock::now();
    const bool semJanela = ciclo_.vLimite <= 0;
    // Must be set before the loop, since LeituraGenerica returns an empty text while it is false.
    ciclo_.pesagemAtiva = true;
    ciclo_.Sincronizar();
    // The last network frame is kept between turns; without this, the previous box's frame would
    // be weighed again.
    quadroRede_.clear();
    if (!semJanela)
        esvaziarBalancaRede();
    // A limit of 0 or less makes the end equal to the start, so the loop makes exactly one turn.
    const auto fim = inicio + std::chrono::milliseconds(std::max(0, ciclo_.vLimite));
    // With TempoEspera 200, a limit of 3000 and a frame present from the start, the turns begin
    // about every 200 ms, which gives some 15 readings.
    const bool ritmoDoParser = parametroPeriferico.TempoEspera > 0;
    QString peso;
    Mailbox::Clock::time_point lido{};
    for (;;) {
        const std::uint64_t visto = mailbox.version();
        bool novo = false;
        const QString quadro =
            quadroDaJanela(semJanela ? Mailbox::Clock::time_point{} : inicio, lido, novo);
        // An unchanged frame is parsed again only when the parser's own wait spaces the turns.
        if (!quadro.isEmpty() && (novo || ritmoDoParser)) {
            const QString leitura = LeituraGenerica(quadro);
            // An unreadable frame does not erase a weight found earlier in the window.
            if (!leitura.isEmpty())
                peso = leitura;
        }
        // Checked after the reading, so even a window of no length looks once; a weight already
        // found does not end the loop early.
        if (Mailbox::Clock::now() >= fim)
            break;
        // Sleeps until the mailbox changes or the window ends. Because visto dates from the start
        // of the turn, a frame that came meanwhile wakes it immediately.
        if (quadro.isEmpty() || !ritmoDoParser)
            mailbox.waitForChange(visto, fim);
    }
    ciclo_.pesagemAtiva = false;
    return peso;
}

// The network scale's stream of before the window is not this box's.
void LigacaoLeitorBalanca::esvaziarBalancaRede() {
    // A serial scale needs no clearing, as quadroDaJanela rejects its older frames by their time
    // of writing.
    if (parametroPeriferico.balancaComunicacao != u"I"_s)
        return;
    ciclo_.janela().mailbox().clear(Mailbox::RetornossClientBalanca);
    // Text the parser still holds must go together with the mailbox entry, or the start of an old
    // frame could be joined to new data.
    objBalanca->FStringSerial.clear();
}

// The scale's newest frame that arrived from `desde` on; novo when it came since the last turn.
QString LigacaoLeitorBalanca::quadroDaJanela(Mailbox::Clock::time_point desde,
                                             Mailbox::Clock::time_point& lido, bool& novo) {
    Mailbox& mailbox = ciclo_.janela().mailbox();
    if (parametroPeriferico.balancaComunicacao != u"I"_s) {
        // The time is read before the text. If a packet lands in between, its text carries the
        // older time and the next turn takes it as new; the other order could pass an old text off
        // as one from inside the window.
        const Mailbox::Clock::time_point escrito =
            mailbox.writtenAt(Mailbox::RetornoComPortBalanca);
        const QString pacote = TextFormat::trim(mailbox.get(Mailbox::RetornoComPortBalanca));
        if (pacote.isEmpty() || escrito < desde)
            return {};
        // Compares times, not contents: two equal weights sent one after the other count as two
        // frames.
        novo = escrito != lido;
        lido = escrito;
        return pacote;
    }
    objBalanca->FUltimaLeituraBalanca = OleDate::now();
    // Every complete frame of what came is cut out; the newest one wins.
    QString trecho = mailbox.take(Mailbox::RetornossClientBalanca);
    // The first call hands the chunk to the parser, the next ones pass an empty text to draw out
    // what it still holds. With two complete frames in the chunk, the second is the one that
    // stays.
    for (QString quadro = objBalanca->geraStringLeitura(trecho); !quadro.isEmpty();
         quadro = objBalanca->geraStringLeitura(QString())) {
        quadroRede_ = quadro;
        novo = true;
    }
    // Without a new frame this is the one from an earlier turn, with novo still false.
    return quadroRede_;
}

void LigacaoLeitorBalanca::limparBuffersSeriais() {
    // Copies of the guarded pointers go to the main thread, where the ports are used; a port
    // destroyed or closed by then is skipped.
    const QPointer<weighing::TComPort> leitor = ComPortLeitor;
    const QPointer<weighing::TComPort> balanca = ComPortBalanca;
    labels::ChamadaThreadPrincipal::executar([leitor, balanca] {
        for (const QPointer<weighing::TComPort>& porta : {leitor, balanca})
            if (porta && porta->connected())
                porta->clearBuffer(true, false);
    });
}

void LigacaoLeitorBalanca::aguardando() {
    ciclo_.janela().setProgressoDoCiclo(u"ERP Disponível - Aguardando..."_s);
}

void LigacaoLeitorBalanca::sincronizar() {
    ciclo_.janela().setProgressoDoCiclo(u"Lendo Peso..."_s);
}

void LigacaoLeitorBalanca::desconectar() {
    // Cleared first: a weighing window still running gets no further weight, yet lasts until its
    // time is over and returns what it had read before.
    ciclo_.pesagemAtiva = false;
    Rotinas::FecharDispositivo(ComPortLeitor);
    Rotinas::FecharDispositivo(ComPortBalanca);
    Rotinas::FecharDispositivo(ssClientBalanca);
}

void LigacaoLeitorBalanca::fechar() {
    ciclo_.pesagemAtiva = false;
    // Closes the same three devices as desconectar, whether or not that ran before. The casts give
    // the differently typed pointers one common type for the list.
    for (QObject* dispositivo :
         {static_cast<QObject*>(ComPortLeitor.data()), static_cast<QObject*>(ComPortBalanca.data()),
          static_cast<QObject*>(ssClientBalanca.data())})
        Rotinas::FecharDispositivo(dispositivo);
}

LigacaoEquipamento::Estado LigacaoLeitorBalanca::estado() const {
    // Only the reader's port counts: a scale that is away does not change the state, and
    // Aguardando is not used by this link.
    return ComPortLeitor && ComPortLeitor->connected() ? Estado::Pronta : Estado::Fechada;
}

} // namespace korvo::station
