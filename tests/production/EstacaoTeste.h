#pragma once

#include "platform/db/Query.h"
#include "production/EstacaoProducao.h"

#include <QStringList>

#include <mutex>

namespace korvo::db {
class Database;
}

// The station window as the production steps see it, on the real database: the chosen line's
// row, its company's parameters, its current process and the workstation's peripheral row.
class EstacaoTeste : public korvo::production::EstacaoProducao {
public:
    explicit EstacaoTeste(korvo::db::Database& database);

    // Chooses a line (0 is "TODAS") and reopens the window's queries for it.
    void escolherLinha(int linha);

    const korvo::db::Query& Q_Empresa() const override { return empresa_; }
    korvo::db::Query& Q_Parametros() override { return parametros_; }
    const korvo::db::Query& Q_Processo() const override { return processo_; }
    const korvo::db::Query& Q_ParametrosProducao() const override { return parametrosProducao_; }
    QString nomeEstacao() const override { return QStringLiteral("DEMO"); }
    int codigoSIF() const override { return sif_; }
    void setCodigoSIF(int sif) override { sif_ = sif; }
    void Monitoragem(const QString& texto) override;
    void LimparRetornosSerial() override { ++limpezasSerial; }

    QStringList monitor() const;
    int limpezasSerial = 0;

private:
    korvo::db::Query empresa_;
    korvo::db::Query parametros_;
    korvo::db::Query processo_;
    korvo::db::Query parametrosProducao_;
    int sif_ = 0;
    mutable std::mutex mutex_;
    QStringList monitor_;
};
