#pragma once

#include "labels/TEtiqueta.h"
#include "platform/Error.h"
#include "production/CicloProducao.h"

#include <optional>

// The production cycle with a switch for tests (a label job that cannot be started) and the last
// label record it handed over.
class CicloTeste : public korvo::production::CicloProducao {
public:
    using CicloProducao::CicloProducao;

    bool falharCriacaoEtiqueta = false;
    std::optional<korvo::labels::TEtiqueta> ultimaEtiqueta;

protected:
    korvo::labels::ConclusaoEtiqueta CriarEtq(const korvo::labels::TEtiqueta& etq) override {
        if (falharCriacaoEtiqueta)
            throw korvo::Error(QStringLiteral("Label job not started: resource unavailable"));
        ultimaEtiqueta = etq;
        return CicloProducao::CriarEtq(etq);
    }
};
