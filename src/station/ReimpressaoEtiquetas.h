#pragma once

#include "labels/ConclusaoEtiqueta.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

namespace korvo::station {

class StationController;

// The operator's reprints of the day's records: each goes through the label job as the cycle's
// labels do, beside a running cycle, and the monitor log says when it starts and how it ended.
// The main thread never waits for a reprint: its end is looked for a few times a second.
class ReimpressaoEtiquetas : public QObject {
    Q_OBJECT
public:
    explicit ReimpressaoEtiquetas(StationController& estacao);

    // False, and nothing printed, when the record has no label to send again (see
    // EtiquetaDoRegistro). Throws the database's errors and Error when the job cannot start.
    bool reimprimir(double idProducaoAutomatica);
    // Reprint jobs not yet ended.
    int pendentes() const { return static_cast<int>(pendentes_.size()); }

signals:
    // A reprint job ended (entregue: its label reached the printer).
    void concluida(bool entregue);

private:
    struct Pendente {
        labels::ConclusaoEtiqueta conclusao;
        QString descricao;
    };
    void verificar();

    StationController& estacao_;
    QList<Pendente> pendentes_;
    QTimer vigia_;
};

} // namespace korvo::station
