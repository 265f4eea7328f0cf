#pragma once

#include "station/LigacaoEquipamento.h"

#include <QPointer>

namespace korvo::weighing {
class TClientSocket;
}

namespace korvo::station {

class TThreadLeitura;

// The Aplipack link: the station connects to the equipment, which sends one message per box
// (its alphanumeric pre-label, product, pieces and weight in kilograms, or "NO LEIDO"); the
// station builds the station string from it and answers nothing.
class LigacaoAplipack : public LigacaoEquipamento {
public:
    explicit LigacaoAplipack(TThreadLeitura& ciclo);

    bool abrir() override;
    QString proximoTexto(std::stop_token parada) override;
    void aguardando() override;
    void sincronizar() override;
    void desconectar() override;
    void fechar() override;
    Estado estado() const override;

private:
    QString mensagemNova(std::stop_token parada);
    QString montarStringEstacao(const QString& mensagem);

    TThreadLeitura& ciclo_;
    QPointer<weighing::TClientSocket> ssClientAutomatizacao;
};

} // namespace korvo::station
