#include "labels/AcompanhamentoImpressora.h"

namespace korvo::labels {

bool AcompanhamentoImpressora::ultimoTrabalhoFalhou() const {
    std::lock_guard lock(mutex_);
    return ultimoFalhou_;
}

void AcompanhamentoImpressora::registrarTrabalho(bool entregue) {
    std::lock_guard lock(mutex_);
    ultimoFalhou_ = !entregue;
}

void AcompanhamentoImpressora::informarSituacao(const QString& situacao) const {
    if (aoConsultarImpressora)
        aoConsultarImpressora(situacao);
}

void AcompanhamentoImpressora::informarEnvio(const QByteArray& etiqueta) const {
    if (aoEnviarEtiqueta)
        aoEnviarEtiqueta(etiqueta);
}

} // namespace korvo::labels
