#include "station/LigacaoTorfresma.h"

#include "labels/ChamadaThreadPrincipal.h"
#include "platform/TextFormat.h"
#include "production/TabelaErros.h"
#include "station/StationController.h"
#include "station/TServerSocket.h"
#include "station/TThreadLeitura.h"
#include "weighing/Rotinas.h"

#include <QHostInfo>
#include <QThread>

#include <array>
#include <utility>

namespace korvo::station {

using namespace Qt::StringLiterals;
using labels::ChamadaThreadPrincipal;
using production::CodigoErro;
using production::TabelaErros;
using weighing::Rotinas;

LigacaoTorfresma::LigacaoTorfresma(TThreadLeitura& ciclo) : ciclo_(ciclo) {}

bool LigacaoTorfresma::abrir() {
    StationController& janela = ciclo_.janela();
    const ParametrosEstacao& parametros = janela.parametros();
    TServerSocket* servidor = ciclo_.criarComponente<TServerSocket>();
    ssServerAutomatizacao = servidor;
    ConexaoEquipamento::Config config;
    config.regras = {parametros.messageMaxBytes, true};
    config.pausaMs = parametros.messageGapMs;
    config.inatividadeMs = parametros.idleClientSeconds * 1000;
    servidor->configurar(fila_, config, enderecosPermitidos());
    QObject::connect(servidor, &TServerSocket::conexaoRecusada, &janela,
                     [janela = &janela](const QString& endereco) {
                         janela->Monitoragem(u"Conexão recusada: "_s + endereco);
                     });
    QObject::connect(servidor, &TServerSocket::clienteInativo, &janela,
                     [janela = &janela](const QString& endereco) {
                         janela->Monitoragem(u"Conexão inativa encerrada: "_s + endereco);
                     });
    // The connections read again once the cycle has made room in the queue.
    fila_->aoLiberarEspaco([servidor = QPointer<TServerSocket>(servidor)] {
        QMetaObject::invokeMethod(
            servidor, [servidor] { servidor->retomarLeitura(); }, Qt::QueuedConnection);
    });
    if (servidor->isListening())
        return true;
    Rotinas::FecharDispositivo(servidor);
    QThread::msleep(250);
    const int porta = ciclo_.linhaDoFornecedor().field(u"port_automatizacao"_s).asInteger();
    const QHostAddress interface = parametros.listenAddress.isEmpty()
                                       ? QHostAddress(QHostAddress::Any)
                                       : QHostAddress(parametros.listenAddress);
    if (!servidor->listen(interface, static_cast<quint16>(porta)))
        janela.notifier().warning(u"Não foi possível abrir a porta de comunicação \""_s +
                                  servidor->errorString());
    return true;
}

// The line's equipment address, when it has one, is the only peer that may connect. It is
// looked up once, when the cycle starts; a name that does not resolve lets nobody in.
QList<QHostAddress> LigacaoTorfresma::enderecosPermitidos() {
    const QString host =
        TextFormat::trim(ciclo_.linhaDoFornecedor().field(u"host_automatizacao"_s).asString());
    if (host.isEmpty())
        return {};
    QList<QHostAddress> enderecos = QHostInfo::fromName(host).addresses();
    if (enderecos.isEmpty()) {
        ciclo_.janela().notifier().warning(
            u"Equipamento \"%1\" não encontrado: nenhuma conexão será aceita."_s.arg(host));
        // No peer can have the broadcast address.
        enderecos.append(QHostAddress(QHostAddress::Broadcast));
    }
    return enderecos;
}

QString LigacaoTorfresma::proximoTexto(std::stop_token parada) {
    StationController& janela = ciclo_.janela();
    for (;;) {
        std::optional<MensagemRecebida> mensagem = fila_->retirar(parada);
        if (!mensagem)
            return {};
        ciclo_.marcarChegada(mensagem->chegada);
        const QString texto = TextFormat::trim(mensagem->texto);
        if (texto.isEmpty())
            continue;
        janela.Monitoragem(u"FStringAnterior   = "_s + ciclo_.FStringAnterior);
        janela.Monitoragem(u"String Lida Atual = "_s + TextFormat::visible(texto));
        const bool erro = erroDoEquipamento(texto);
        if (mensagem->excedida)
            ciclo_.vERRO = TabelaErros::textoErro0019(texto);
        if (!erro && !mensagem->excedida && texto == ciclo_.FStringAnterior) {
            // The same box again: it was handled; its sender gets the answer it had.
            repetirRespostas(mensagem->conexao);
            continue;
        }
        remetente_ = mensagem->conexao;
        respostas_.clear();
        return erro && texto == ciclo_.FStringAnterior ? QString() : texto;
    }
}

// "ERRO1" to "ERRO4": the equipment's own faults, each a refused box.
bool LigacaoTorfresma::erroDoEquipamento(const QString& texto) {
    static const std::array<std::pair<QString, CodigoErro>, 4> falhas{
        {{u"ERRO1"_s, CodigoErro::ERROR_0024},
         {u"ERRO2"_s, CodigoErro::ERROR_0025},
         {u"ERRO3"_s, CodigoErro::ERROR_0026},
         {u"ERRO4"_s, CodigoErro::ERROR_0027}}};
    for (const auto& [marca, codigo] : falhas) {
        if (texto.contains(marca)) {
            ciclo_.vERRO = TabelaErros::texto(codigo);
            return true;
        }
    }
    return false;
}

void LigacaoTorfresma::repetirRespostas(std::uint64_t conexao) {
    for (const QString& resposta : std::as_const(respostas_))
        enviar(conexao, resposta);
}

// An answer that can no longer be delivered (the equipment closed its connection) costs only
// a line in the monitor log: the box keeps its records.
void LigacaoTorfresma::responder(const QString& texto) {
    respostas_.append(texto);
    if (!enviar(remetente_, texto))
        ciclo_.janela().Monitoragem(u"Resposta não entregue (conexão encerrada): "_s + texto);
}

bool LigacaoTorfresma::enviar(std::uint64_t conexao, const QString& texto) {
    bool enviado = false;
    const QPointer<TServerSocket> servidor = ssServerAutomatizacao;
    ChamadaThreadPrincipal::executar([&] {
        if (servidor)
            enviado = servidor->responder(conexao, texto);
    });
    return enviado;
}

void LigacaoTorfresma::aguardando() {
    ciclo_.janela().setProgressoDoCiclo(u"ERP Disponível - Aguardando..."_s);
}

void LigacaoTorfresma::sincronizar() {
    ciclo_.janela().setProgressoDoCiclo(u"Lendo Peso..."_s);
}

// Only new connections are refused: a box being handled still gets its reply; the clients are
// closed when the cycle ends.
void LigacaoTorfresma::desconectar() {
    const QPointer<TServerSocket> servidor = ssServerAutomatizacao;
    ChamadaThreadPrincipal::executar([servidor] {
        if (servidor)
            servidor->close();
    });
}

void LigacaoTorfresma::fechar() {
    Rotinas::FecharDispositivo(ssServerAutomatizacao);
    fila_->esvaziar();
}

LigacaoEquipamento::Estado LigacaoTorfresma::estado() const {
    return ssServerAutomatizacao ? Estado::Pronta : Estado::Fechada;
}

} // namespace korvo::station
