#pragma once

#include "production/TabelaErros.h"
#include "station/ConexaoPlc.h"
#include "station/LigacaoEquipamento.h"
#include "station/Mailbox.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

namespace korvo::station {

class TThreadLeitura;
class VigiaParada;

// The PLC tag link of an Asuan line, through the tag client library: the station writes "1" to
// the ERP-ready tag (DSR) when it waits for a box, the PLC sets the data-ready tag (DTR) once
// the box's characters are in the 32 data tags, and the station resets both when it has taken
// them.
//
// Every tag call after the cycle's creation runs on the cycle's thread, the handshake writes
// included, so a PLC that stops answering never holds up the window; a stop cancels a call
// that keeps it waiting. The link waits for the next box inside proximoTexto: asleep on a
// subscription to DTR where the server grants one (else polling it), it reads DTR and the data
// tags in one request, so a box is never read half old and half new. A lost connection gives
// one refused record, then the link rebuilds it with a growing pause while the cycle keeps
// running.
class LigacaoAsuan : public LigacaoEquipamento {
public:
    static constexpr int kSlotDsr = ConexaoPlc::kSlotDsr;
    static constexpr int kSlotDtr = ConexaoPlc::kSlotDtr;

    explicit LigacaoAsuan(TThreadLeitura& ciclo);
    ~LigacaoAsuan() override;

    bool abrir() override;
    QString proximoTexto(std::stop_token parada) override;
    void aguardando() override;
    void sincronizar() override;
    void desconectar() override;
    void fechar() override;
    Estado estado() const override;

private:
    using Clock = Mailbox::Clock;

    // What one wait for a box has logged: a line is written when something changes.
    struct Espera {
        std::optional<QString> dtr;
        std::optional<QStringList> dados;
    };

    bool lerNomesTags();
    ConexaoPlc::Tags tags() const;
    bool falhar(production::CodigoErro codigo, bool registrar);

    std::optional<QString> avaliar(const ConexaoPlc::Leitura& leitura, Espera& espera,
                                   Clock::time_point visto);
    QString montarCaixa(const QStringList& dados, bool registrar);
    void logarDtr(const QString& dtr, Espera& espera);
    void reafirmarDsr(const ConexaoPlc::Leitura& leitura);
    void aguardarMudanca(std::stop_token parada, std::chrono::milliseconds intervalo);
    QString recusar(production::CodigoErro codigo, Clock::time_point visto);
    QString registrarPerda(std::stop_token parada);
    bool reconectar(std::stop_token parada);

    ConexaoPlc::Leitura ler();
    bool escrever(int slot, const QString& valor);

    TThreadLeitura& ciclo_;
    // The connection before its watch: the watch cancels calls on it.
    std::unique_ptr<ConexaoPlc> conexao_;
    std::unique_ptr<VigiaParada> vigia_;
    // The controller let go of the link: a failing call now is the stop, not a fault.
    std::atomic<bool> parando_{false};
    std::atomic<bool> fechada_{false};
    // The loss of the connection, the unreadable DTR and the unreadable data of a box are each
    // recorded once, not again while they last.
    bool perdaRegistrada_ = false;
    bool falhaDtr_ = false;
    bool falhaDados_ = false;
    // The last text handed to the cycle: the same box is not handled twice, even when a
    // refused record in between emptied the cycle's previous string.
    QString ultimaCaixa_;
};

} // namespace korvo::station
