#pragma once

#include "CicloTeste.h"
#include "EstacaoTeste.h"
#include "platform/RecordingNotifier.h"
#include "platform/db/Connection.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// A demo plant in a temporary folder with its clock pinned, the data module on it, the station
// window on a chosen line and a production cycle whose labels go to a file.
class ProducaoTeste : public ::testing::Test {
public:
    static constexpr double kHoje = 46371.0; // 15/12/2026

protected:
    void SetUp() override;
    void TearDown() override;
    // A fresh plant for the next case of a table.
    void reiniciar() {
        TearDown();
        SetUp();
    }

    // What the cycle does with a station string before the production steps: the product and
    // pre-label, the pre-label's line and company, pieces, grams, the line's process and the
    // warehouse.
    void lerCaixa(int preEtiqueta, const QString& pecas, int gramas);
    // lerCaixa, then the production steps; true when the box was stored.
    bool processar(int preEtiqueta, const QString& pecas, int gramas);
    bool processar(int preEtiqueta, int pecas, int gramas) {
        return processar(preEtiqueta, QStringLiteral("%1").arg(pecas, 2, 10, QLatin1Char('0')),
                         gramas);
    }

    void executar(const QString& sql);
    korvo::Variant valor(const QString& sql);
    int contar(const QString& sql) { return static_cast<int>(valor(sql).toInt64()); }
    QByteArray etiquetasImpressas() const;

    double agora = kHoje + 0.5; // the database's clock
    QTemporaryDir dir;
    std::unique_ptr<korvo::db::Connection> connection;
    std::unique_ptr<EstacaoTeste> estacao;
    std::unique_ptr<CicloTeste> ciclo;
    korvo::RecordingNotifier avisos;
    QString arquivoEtiquetas;
    int bases_ = 0;
};
