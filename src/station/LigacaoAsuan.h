#pragma once

#include "station/LigacaoEquipamento.h"

#include <QString>

#include <array>
#include <atomic>
#include <memory>

namespace korvo::station {

class BibliotecaTags;
class TThreadLeitura;

// The PLC tag link of an Asuan line, through the tag client library: the station writes "1" to
// the ERP-ready tag (slot 98) when it waits for a box, the PLC sets the data-ready tag (slot 99)
// once the box's characters are in the 32 data tags (slots 0-31), and the station resets both
// when it has taken them.
class LigacaoAsuan : public LigacaoEquipamento {
public:
    static constexpr int kSlotDsr = 98;
    static constexpr int kSlotDtr = 99;

    explicit LigacaoAsuan(TThreadLeitura& ciclo);
    ~LigacaoAsuan() override;

    bool abrir() override;
    QString proximoTexto(std::stop_token parada) override;
    void aguardando() override;
    void sincronizar() override;
    void avisarParada() override;
    void desconectar() override;
    void fechar() override;
    Estado estado() const override;

    // Writes "1" or "0" to the ERP-ready tag (main thread).
    void EscreverDsr(const QString& valor);

private:
    // The library, the connection, the group and the item handle of each slot. Shared with the
    // handshake writes queued onto the main thread, which may run after the cycle is gone.
    struct Tags {
        std::unique_ptr<BibliotecaTags> biblioteca;
        std::atomic<int> conexao{-1};
        int grupo = -1;
        std::array<int, 100> itens{};
        int mynumselecteditems = 0;
        ~Tags();
        bool conectada() const;
        void escrever(int slot, const QString& valor);
    };

    bool lerNomesTags();
    bool registrarTags();
    bool lerTag(int slot, QString& valor);

    TThreadLeitura& ciclo_;
    std::shared_ptr<Tags> tags_;
    // The stop has begun: a tag read that fails now is the disconnection, not a fault.
    std::atomic<bool> parando_{false};
    QString ultimoDtr_;
    bool aguardarTurno_ = false;
};

} // namespace korvo::station
