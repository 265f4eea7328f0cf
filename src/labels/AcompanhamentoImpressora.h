#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <mutex>

namespace korvo::labels {

// What a station learns from the label jobs it starts: whether the last one reached the
// printer (a network printer is then asked for its status before the next job), what that
// printer said, and every label text that went out. Shared by the station and its jobs; the
// jobs call it from their own threads. Set the callbacks before the first job starts.
class AcompanhamentoImpressora {
public:
    // The printer's own words before a job that follows a failed one: the texts of
    // SituacaoZebra::avisos joined by " - ", SituacaoZebra::kSemResposta, or empty when it
    // reports nothing wrong.
    std::function<void(const QString& situacao)> aoConsultarImpressora;
    // The bytes of a label as they left for the printer.
    std::function<void(const QByteArray& etiqueta)> aoEnviarEtiqueta;

    bool ultimoTrabalhoFalhou() const;
    void registrarTrabalho(bool entregue);

    void informarSituacao(const QString& situacao) const;
    void informarEnvio(const QByteArray& etiqueta) const;

private:
    mutable std::mutex mutex_;
    bool ultimoFalhou_ = false;
};

} // namespace korvo::labels
