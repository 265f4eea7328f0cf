#pragma once

#include <QString>

namespace korvo::db {
class Query;
}

namespace korvo::production {

// What the production steps of the reading cycle read from, and write to, the station window.
// The station controller implements it over its own queries and fields; the steps run the same
// without a window, a thread or equipment. While a cycle runs, the window leaves these queries
// alone (its line selector is disabled), so the cycle may read them and reopen Q_Parametros.
class EstacaoProducao {
public:
    virtual ~EstacaoProducao();

    // The line list positioned on the chosen line (columns of the line query, among them
    // id_linha_producao, codigo_empresa, descricao, FORNECEDOR_ESTEIRA_AUTOMAT).
    virtual const db::Query& Q_Empresa() const = 0;
    // The company parameters (text ProductionStatements::Parametros, parameter codigo_empresa);
    // the cycle reopens it for the company of each box.
    virtual db::Query& Q_Parametros() = 0;
    // The process list of the chosen line, positioned on the current process (ID_PROCESSO,
    // CODIGO_ALMOXARIFADO, AGRUPAR, POSSUI_PROCESSO_IRMAO); may be empty.
    virtual const db::Query& Q_Processo() const = 0;
    // The workstation's peripheral parameters (PORTA_IMPRESSORA_1 among them).
    virtual const db::Query& Q_ParametrosProducao() const = 0;

    // The workstation name shown by the window.
    virtual QString nomeEstacao() const = 0;
    // The federal inspection number of the current box's company (0 when none).
    virtual int codigoSIF() const = 0;
    virtual void setCodigoSIF(int sif) = 0;

    // One line of the operator's monitor log; callable from the cycle's thread.
    virtual void Monitoragem(const QString& texto) = 0;
    // Empties the mailbox's reader and scale texts (vRetornoComPortLeitor,
    // vRetornoComPortBalanca) under the mailbox lock.
    virtual void LimparRetornosSerial() = 0;
};

} // namespace korvo::production
