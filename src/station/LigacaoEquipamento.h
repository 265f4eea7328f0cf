#pragma once

#include <QString>

#include <stop_token>

namespace korvo::station {

// One equipment link of the reading cycle: how the line's equipment hands over the text of each
// box and, where it waits for one, what the station answers. The cycle opens its link when it is
// created (main thread), asks it for the next text box after box (cycle thread), answers through
// it and closes it when it ends. A new equipment supplier is one new class and one line where
// TThreadLeitura chooses its link.
class LigacaoEquipamento {
public:
    enum class Estado {
        Fechada,    // not opened, or closed
        Aguardando, // waiting for the equipment to connect or to come back
        Pronta,     // the equipment is reachable
    };

    virtual ~LigacaoEquipamento();

    // Opens the link (main thread, at the cycle's creation). False when the cycle cannot start:
    // the operator has been told why.
    virtual bool abrir() = 0;
    // Waits for the text of the next box (cycle thread). Empty when the stop was requested or
    // when what arrived is no new box; it may set the cycle's error text (a box refused by the
    // link itself).
    virtual QString proximoTexto(std::stop_token parada) = 0;
    // Answers the equipment that sent the last text; a link whose equipment expects no answer
    // ignores it.
    virtual void responder(const QString& texto);
    // The station waits for the next box / has taken a box's text: the progress text and,
    // where the equipment takes part, the handshake.
    virtual void aguardando() = 0;
    virtual void sincronizar() = 0;
    // The station is stopped by the operator: the equipment is told, where it can be.
    virtual void avisarParada();
    // Lets go of the equipment (the controller's stop): no new text is taken.
    virtual void desconectar() = 0;
    // The cycle ends: every device of the link is closed.
    virtual void fechar() = 0;
    virtual Estado estado() const = 0;
};

} // namespace korvo::station
