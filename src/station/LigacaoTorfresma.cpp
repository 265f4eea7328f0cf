#include "station/LigacaoTorfresma.h"

#include "labels/ChamadaThreadPrincipal.h"
#include "platform/Error.h"
#include "platform/TextFormat.h"
#include "production/TabelaErros.h"
#include "station/StationController.h"
#include "station/TServerSocket.h"
#include "station/TThreadLeitura.h"
#include "weighing/Rotinas.h"

#include <QHostAddress>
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
    TServerSocket* servidor = ciclo_.criarComponente<TServerSocket>();
    ssServerAutomatizacao = servidor;
    QObject::connect(servidor, &TServerSocket::clientRead, &janela,
                     &StationController::ssServerAutomatizacaoClientRead);
    if (servidor->isListening())
        return true;
    Rotinas::FecharDispositivo(servidor);
    QThread::msleep(250);
    const int porta = ciclo_.linhaDoFornecedor().field(u"port_automatizacao"_s).asInteger();
    if (!servidor->listen(QHostAddress::Any, static_cast<quint16>(porta)))
        janela.notifier().warning(u"Não foi possível abrir a porta de comunicação \""_s +
                                  servidor->errorString());
    return true;
}

QString LigacaoTorfresma::proximoTexto(std::stop_token parada) {
    StationController& janela = ciclo_.janela();
    Mailbox& mailbox = janela.mailbox();
    QString texto;
    for (;;) {
        const std::uint64_t visto = mailbox.version();
        texto = TextFormat::trim(mailbox.get(Mailbox::RetornossServerAutomatizacao));
        static const std::array<std::pair<QString, CodigoErro>, 4> falhas{
            {{u"ERRO1"_s, CodigoErro::ERROR_0024},
             {u"ERRO2"_s, CodigoErro::ERROR_0025},
             {u"ERRO3"_s, CodigoErro::ERROR_0026},
             {u"ERRO4"_s, CodigoErro::ERROR_0027}}};
        for (const auto& [marca, codigo] : falhas) {
            if (texto.contains(marca)) {
                ciclo_.vERRO = TabelaErros::texto(codigo);
                mailbox.clear(Mailbox::ControleValor);
                mailbox.clear(Mailbox::RetornossServerAutomatizacao);
                break;
            }
        }
        if (!texto.isEmpty() && texto != mailbox.get(Mailbox::ControleValor))
            break;
        if (parada.stop_requested())
            break;
        mailbox.waitForChange(visto, Mailbox::Clock::time_point::max(), parada);
    }
    ciclo_.marcarChegada(mailbox.writtenAt(Mailbox::RetornossServerAutomatizacao));
    // A stop while waiting ends the wait without a box, whatever text the mailbox still holds.
    const QString resultado =
        texto != ciclo_.FStringAnterior && !parada.stop_requested() ? texto : QString();
    mailbox.set(Mailbox::ControleValor, texto);
    janela.Monitoragem(u"FStringAnterior   = "_s + ciclo_.FStringAnterior);
    janela.Monitoragem(u"String Lida Atual = "_s + texto);
    return resultado;
}

void LigacaoTorfresma::responder(const QString& texto) {
    bool enviado = false;
    const QPointer<TServerSocket> servidor = ssServerAutomatizacao;
    ChamadaThreadPrincipal::executar([&] {
        if (servidor)
            enviado = servidor->responder(texto);
    });
    if (!enviado)
        throw Error(u"Nenhum equipamento conectado para receber a resposta \"%1\""_s.arg(texto));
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
}

LigacaoEquipamento::Estado LigacaoTorfresma::estado() const {
    return ssServerAutomatizacao ? Estado::Pronta : Estado::Fechada;
}

} // namespace korvo::station
