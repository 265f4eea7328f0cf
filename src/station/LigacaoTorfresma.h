#pragma once

#include "station/FilaMensagens.h"
#include "station/LigacaoEquipamento.h"

#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QStringList>

#include <cstdint>
#include <memory>

namespace korvo::station {

class TServerSocket;
class TThreadLeitura;

// The Torfresma link: the station listens, the equipment connects and sends one station string
// per box (or "ERRO1" to "ERRO4"), and the station answers each box it handles with
// "200: Transação OK" or "400: " and the error text — on the connection the box came from.
// Every connection frames its own bytes; complete messages are handled one by one in arrival
// order. A repeated text makes no second box: its sender gets again the answer of the first.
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
    QList<QHostAddress> enderecosPermitidos();
    bool erroDoEquipamento(const QString& texto);
    void repetirRespostas(std::uint64_t conexao);
    bool enviar(std::uint64_t conexao, const QString& texto);

    TThreadLeitura& ciclo_;
    std::shared_ptr<FilaMensagens> fila_ = std::make_shared<FilaMensagens>();
    QPointer<TServerSocket> ssServerAutomatizacao;
    // The connection of the text being handled, and the answers its text got.
    std::uint64_t remetente_ = 0;
    QStringList respostas_;
};

} // namespace korvo::station
