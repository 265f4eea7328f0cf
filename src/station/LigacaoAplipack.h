#pragma once

#include "station/FilaMensagens.h"
#include "station/LigacaoEquipamento.h"

#include <QPointer>

#include <memory>

namespace korvo::station {

class ClienteEquipamento;
class StationController;
class TThreadLeitura;

// The Aplipack link: the station connects to the equipment, which sends one message per box
// (its alphanumeric pre-label, product, pieces and weight in kilograms, or "NO LEIDO"); the
// station builds the station string from it and answers nothing. The connection is kept up:
// an absent or dropped equipment is connected again while the cycle waits.
class LigacaoAplipack : public LigacaoEquipamento {
public:
    // The message's length: the pre-label, product, pieces and weight fields end at 25.
    static constexpr int kTamanhoMensagem = 25;

    explicit LigacaoAplipack(TThreadLeitura& ciclo);

    bool abrir() override;
    QString proximoTexto(std::stop_token parada) override;
    void aguardando() override;
    void sincronizar() override;
    void desconectar() override;
    void fechar() override;
    Estado estado() const override;

    // A message that is neither "NO LEIDO" nor one box's fields: refused as malformed.
    static bool malformada(const QString& mensagem);

private:
    static void avisarConexao(StationController& janela, bool perdida);
    QString montarStringEstacao(const QString& mensagem);

    TThreadLeitura& ciclo_;
    std::shared_ptr<FilaMensagens> fila_ = std::make_shared<FilaMensagens>();
    QPointer<ClienteEquipamento> cliente_;
};

} // namespace korvo::station
