#pragma once

#include "station/LigacaoEquipamento.h"

#include <QPointer>

namespace korvo::station {

class TServerSocket;
class TThreadLeitura;

// The Torfresma link: the station listens, the equipment connects and sends one station string
// per box (or "ERRO1" to "ERRO4"), and the station answers each box it handles with
// "200: Transação OK" or "400: " and the error text.
class LigacaoTorfresma : public LigacaoEquipamento {
public:
    explicit LigacaoTorfresma(TThreadLeitura& ciclo);

    bool abrir() override;
    QString proximoTexto(std::stop_token parada) override;
    void responder(const QString& texto) override;
    void aguardando() override;
    void sincronizar() override;
    void desconectar() override;
    void fechar() override;
    Estado estado() const override;

private:
    TThreadLeitura& ciclo_;
    QPointer<TServerSocket> ssServerAutomatizacao;
};

} // namespace korvo::station
