/*
 * Starts a label job for each reprint and follows it by polling. reimprimir reads the record's
 * label, starts the job, lists it as pending and starts the timer; verificar then reports each
 * ended job to the monitor log and through concluida. The timer runs only while something is
 * pending.
 */
#include "station/ReimpressaoEtiquetas.h"

#include "station/EtiquetaDoRegistro.h"
#include "station/StationController.h"

namespace korvo::station {

using namespace Qt::Literals::StringLiterals;

namespace {
constexpr std::chrono::milliseconds kVigia{100};
}

ReimpressaoEtiquetas::ReimpressaoEtiquetas(StationController& estacao)
    : QObject(&estacao), estacao_(estacao) {
    vigia_.setInterval(kVigia);
    connect(&vigia_, &QTimer::timeout, this, &ReimpressaoEtiquetas::verificar);
}

bool ReimpressaoEtiquetas::reimprimir(double idProducaoAutomatica) {
    const EtiquetaDoRegistro::Resultado registro =
        EtiquetaDoRegistro::ler(estacao_.database(), estacao_, idProducaoAutomatica);
    if (registro.tipo == EtiquetaDoRegistro::Tipo::Nenhuma)
        return false;
    const QString descricao =
        registro.tipo == EtiquetaDoRegistro::Tipo::Caixa
            ? u"Reimpressão da etiqueta da caixa "_s + registro.identificacao
            : u"Reimpressão da etiqueta de erro do registro "_s + registro.identificacao;
    estacao_.Monitoragem(descricao);
    labels::TGeraEtiquetaTesteira::Ambiente ambiente;
    ambiente.notificador = &estacao_.notifier();
    ambiente.pausaConfirmacao = estacao_.pausaConfirmacao();
    ambiente.bloquearImpressao = true;
    pendentes_.append({estacao_.CriarEtiqueta(registro.etiqueta, ambiente), descricao});
    vigia_.start();
    return true;
}

void ReimpressaoEtiquetas::verificar() {
    // Goes backwards so that removing an entry does not shift those still to be checked.
    for (qsizetype i = pendentes_.size() - 1; i >= 0; --i) {
        // A copy, because the description is still needed after the entry is removed. Removal
        // comes before the signal, so a receiver that asks pendentes() no longer counts this job.
        const Pendente pendente = pendentes_.at(i);
        if (!pendente.conclusao.terminado())
            continue;
        pendentes_.removeAt(i);
        const bool entregue = pendente.conclusao.entregue();
        estacao_.Monitoragem(pendente.descricao +
                             (entregue ? u": concluída"_s : u": etiqueta não entregue"_s));
        emit concluida(entregue);
    }
    if (pendentes_.isEmpty())
        vigia_.stop();
}

} // namespace korvo::station
