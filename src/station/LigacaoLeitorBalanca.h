#pragma once

#include "station/LigacaoEquipamento.h"
#include "station/Mailbox.h"
#include "weighing/TBalanca.h"
#include "weighing/TParametrizacaoPeriferico.h"

#include <QList>
#include <QPointer>

#include <memory>

namespace korvo::weighing {
class TClientSocket;
class TComDataPacket;
class TComPort;
} // namespace korvo::weighing

namespace korvo::station {

class TThreadLeitura;

// The serial link of every other supplier: a code reader on a serial port reads the box's
// pre-label text, then the station weighs the box on its scale (a serial port or a TCP client)
// for the line's weighing time and joins reader text and weight into the station string.
// The scale operations keep the names the station's scale routines have always had.
class LigacaoLeitorBalanca : public LigacaoEquipamento {
public:
    explicit LigacaoLeitorBalanca(TThreadLeitura& ciclo);

    bool abrir() override;
    QString proximoTexto(std::stop_token parada) override;
    void aguardando() override;
    void sincronizar() override;
    void desconectar() override;
    void fechar() override;
    Estado estado() const override;

    // The scale set-up and reading.
    void CriaListaBalanca();
    QObject* RetornaBalancaLista(int posicao) const;
    weighing::TComPort* RetornaBalancaSerial(int posicao) const;
    void SetarConfiguracaoBalancaGenerica();
    void SetarConfiguracaoBalanca();
    void SetarConfiguracaoLeitor();
    QString LeituraGenerica(const QString& vString);

    weighing::TParametrizacaoPeriferico parametroPeriferico;
    std::unique_ptr<weighing::TBalanca> objBalanca;
    QList<QPointer<QObject>> FListaDeBalanca;

    QPointer<weighing::TComPort> ComPortLeitor;
    QPointer<weighing::TComDataPacket> DataPacketLeitor;
    QPointer<weighing::TComPort> ComPortBalanca;
    QPointer<weighing::TComDataPacket> DataPacketBalanca;
    QPointer<weighing::TClientSocket> ssClientBalanca;

private:
    QString leituraDoLeitor(std::stop_token parada);
    QString janelaPesagem();
    void esvaziarBalancaRede();
    QString quadroDaJanela(Mailbox::Clock::time_point desde, Mailbox::Clock::time_point& lido,
                           bool& novo);
    void limparBuffersSeriais();

    TThreadLeitura& ciclo_;
    bool listaCriada_ = false;
    // The network scale's newest complete frame of this box's window.
    QString quadroRede_;
};

} // namespace korvo::station
