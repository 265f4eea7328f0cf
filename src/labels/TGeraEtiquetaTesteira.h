#pragma once

// src/labels: label layouts (ZPL templates and fixed columns), the label record (TEtiqueta) and its
// parameters, the label job thread with the process-wide print lock, box numbers, and printer
// output (ports, network Zebra printers, the spooler, text printing). It may include host and
// platform only; it knows nothing of widgets, of the reading cycle or of production.

#include "labels/AcompanhamentoImpressora.h"
#include "labels/ConclusaoEtiqueta.h"
#include "labels/TEtiqueta.h"
#include "labels/TFixCriticalSection.h"
#include "platform/HeadlessNotifier.h"

#include <QStringList>

#include <chrono>

namespace korvo::db {
class Database;
class Query;
} // namespace korvo::db

namespace korvo::labels {

class ExecutorEtiquetas;

// Held by every label job that writes to a port, for the whole job: such jobs print strictly one
// after the other in the process. Spooler jobs do not take it.
extern TFixCriticalSection BloqueioImpressao;

// One label job on a thread of its own (or the executor's): qtdEtiquetas labels, each with the
// primary layout and then the secondary one, new box numbers from the second label on, every
// problem shown to the operator by the job itself. The job frees itself when it ends; its creator
// keeps only the completion handle.
class TGeraEtiquetaTesteira {
public:
    // What the job receives besides the record.
    struct Ambiente {
        // Operator messages; a headless notifier (log lines) when none is given. The job calls it
        // from its own thread and waits until the operator has closed the message; it must
        // outlive the job.
        OperatorNotifier* notificador = nullptr;
        // Pause after each printed label, while the weighing confirmation shows.
        std::chrono::milliseconds pausaConfirmacao{800};
        // Where the job runs; a thread of its own when none is given. It must outlive the call
        // to CriarEtq only.
        ExecutorEtiquetas* executor = nullptr;
        // The station's follow-up of its printer; none when not given. It must outlive the job.
        AcompanhamentoImpressora* acompanhamento = nullptr;
        // Take the print lock even for a spooler job: a job started beside the reading cycle's
        // (a reprint) never writes to the port in the middle of one of its labels.
        bool bloquearImpressao = false;
    };

    // Copies the record and starts the job at once. Throws Error only when the job cannot be
    // started; print problems are the job's own business. Wait for the job off the main thread:
    // its messages and the caller's controls need the main thread.
    static ConclusaoEtiqueta CriarEtq(const TEtiqueta& etq, bool etiquetaInterna,
                                      const Ambiente& ambiente);
    static ConclusaoEtiqueta CriarEtq(const TEtiqueta& etq, bool etiquetaInterna);

    ~TGeraEtiquetaTesteira();
    TGeraEtiquetaTesteira(const TGeraEtiquetaTesteira&) = delete;
    TGeraEtiquetaTesteira& operator=(const TGeraEtiquetaTesteira&) = delete;

protected:
    void Execute();

private:
    TGeraEtiquetaTesteira(const TEtiqueta& etq, bool etiquetaInterna, const Ambiente& ambiente);

    void IniciarProcesso();
    void ImprimirUmaEtiqueta(int numero);
    QString GerarNumeroCaixa();
    bool ImprimirEtiqueta(bool secundaria);
    bool ImprimirNovoLayout(const db::Query& layout, double idLayout);
    void MostrarMensagemSincronizada(const QString& texto, int tamanhoFonte, bool somErro);

    // Fixed-column layouts.
    bool ImprimirColunasFixas(const db::Query& layout, double idLayout);
    bool ConstruirColunasFixas(const db::Query& layout, double idLayout, const QString& arquivo,
                               bool& arquivoPronto);
    void MostrarSemLinha(const QString& id, const QStringList& parametros);

    // Delivery: a network printer asked for its status after a failed job, each label's way out,
    // each label that did not reach the printer.
    void ConsultarImpressora();
    void InformarEnvio(const QByteArray& etiquetaEnviada);
    void RegistrarFalhaEntrega();

    // The caller's screen controls, each on the main thread.
    void IniciarBarraStatus();
    void IniciarBarraProgresso();
    void AvancarBarraProgresso();
    void MostrarEtiquetasImpressas();
    void AtualizarConsultasTela();
    void MostrarConfirmaPesagem();
    void OcultarConfirmaPesagem();

    bool EnviarArquivoPorta(const QString& arquivo, const QString& porta);
    int EnviarArquivoSpool(const QString& arquivo, const QString& impressora);

    db::Database& database() const;

    bool validouEtq = false;
    bool etiquetaImpressa = false;
    bool Impressaodll = false;
    QString mensagemSincronizada;
    int tamanhoFonteMsg = 0;
    bool disparaSomErro = false;
    int quantidadeEtiquetasInternas = 0;

protected:
    TEtiqueta etiqueta;
    QString dataBaseNameThread;
    ConclusaoEtiqueta FprocessoTerminado;

public:
    TLoteAbate* loteAbate = nullptr;

private:
    HeadlessNotifier semTela_;
    OperatorNotifier* notificador_;
    AcompanhamentoImpressora* acompanhamento_;
    bool bloquearImpressao_;
    std::chrono::milliseconds pausaConfirmacao_;
    int progresso_ = 0;
};

} // namespace korvo::labels
