#pragma once

// src/station: the station controller and its window, the reading cycle (TThreadLeitura) and
// one class per equipment link behind LigacaoEquipamento (Asuan PLC tags, Aplipack, Torfresma,
// serial reader with scale), the headless station, the day's records model and the error table
// report. It may include production, weighing, labels, dialogs, host and platform (and the tag
// client library only through its run-time loading, BibliotecaTags); nothing below includes it.

#include "labels/AcompanhamentoImpressora.h"
#include "labels/TGeraEtiquetaTesteira.h"
#include "platform/OperatorNotifier.h"
#include "platform/db/Query.h"
#include "production/EstacaoProducao.h"
#include "station/Mailbox.h"
#include "station/ParametrosEstacao.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <atomic>
#include <chrono>

class QAbstractSocket;
class QTimer;

namespace korvo::station {

class ReimpressaoEtiquetas;
class TThreadLeitura;

// The station window without its widgets: the line list and its parameters, the production
// date and workstation, the start button's state, the progress text, the day's records, the
// monitor log and the mailbox the equipment handlers fill. The window shows it; the headless
// station drives it directly. Lives on the main thread.
class StationController : public QObject, public production::EstacaoProducao {
    Q_OBJECT
public:
    enum class Estado { Aguardando, Executando, Parado };

    StationController(db::Database& database, OperatorNotifier& notifier,
                      QObject* parent = nullptr);
    ~StationController() override;

    // The window's show: queries in order, server date, workstation, parameters, progress text.
    void FormShow();

    // The caption by the first line's supplier.
    QString caption() const;

    // Line list (Q_Empresa) and the chosen line.
    const db::Query& Q_Empresa() const override { return qEmpresa_; }
    int lineCount() const { return static_cast<int>(qEmpresa_.recordCount()); }
    // Chooses a line by its id (0: "TODAS"); false when the list has no such line.
    bool selecionarLinha(double idLinhaProducao);
    double linhaSelecionada() const;
    bool todasLinhas() const;

    // Production date (day number) and workstation name; 0 / empty when not set.
    double dataProducao() const { return dataProducao_; }
    void setDataProducao(double dia);
    const QString& edtestacao() const { return estacao_; }
    void setEstacao(const QString& nome);

    // Whether the start/stop button may be pressed (a workstation, a line and a date).
    bool inicioHabilitado() const { return inicioHabilitado_; }
    bool executando() const { return estado_ == Estado::Executando; }
    Estado estado() const { return estado_; }

    const QString& edtprogresso() const { return progresso_; }
    void setProgresso(const QString& texto);

    // Starts a cycle on the chosen line, or stops the running one (the start/stop button).
    void btnInicioClick();
    void ControlarProcesso(bool start);
    // The cycle's termination handler (main thread): leaves a newer cycle alone.
    void ExecutarDepoisThread(TThreadLeitura* ciclo);
    // The running cycle, if any.
    TThreadLeitura* cicloAtual() const;
    // Cycles created and not yet through their termination handler.
    int ciclosAtivos() const { return ciclosAtivos_; }

    // Restart the cycle automatically after an error (the hidden check box).
    bool cbReiniciaThread() const { return cbReiniciaThread_; }
    void setReiniciaThread(bool on) { cbReiniciaThread_ = on; }
    std::atomic<bool> vErroThread{false};
    std::atomic<bool> vReiniciaThread{false};

    // Pause after each printed label while the weighing confirmation shows.
    std::chrono::milliseconds pausaConfirmacao() const { return pausaConfirmacao_; }
    void setPausaConfirmacao(std::chrono::milliseconds pausa) { pausaConfirmacao_ = pausa; }

    // Prints the error label of a refused box and waits for its job; false on any failure.
    // Runs on the cycle's thread.
    bool ImpressaoErro(int qtd, const QString& NumeroCaixa, double idioma);
    // Starts a label job (the cycle's box labels and the error labels); throws when the job
    // cannot be created.
    virtual labels::ConclusaoEtiqueta
    CriarEtiqueta(const labels::TEtiqueta& etq,
                  const labels::TGeraEtiquetaTesteira::Ambiente& ambiente);

    // Sends a record of the day's grid again through the label job: a stored box's label with
    // its own box number, or a refusal's error label where its line prints them; false when the
    // record has no such label. The monitor log says so. Main thread; it does not wait.
    bool ReimprimirEtiqueta(double idProducaoAutomatica);
    int reimpressoesPendentes() const;
    // The bytes of the last label that went to the printer; empty before the first.
    const QByteArray& ultimaEtiqueta() const { return ultimaEtiqueta_; }

    // The window is closing: a running cycle is told to stop; released() follows once no
    // cycle (and no reprint) uses the controller any more.
    void FormClose();

    // Equipment handlers: each only stores the text for the cycle.
    void DataPacketLeitorPacket(const QString& str);
    void DataPacketBalancaPacket(const QString& str);
    void ssClientBalancaRead(QAbstractSocket& socket);

    // Progress text from the cycle's thread, shown on the main thread in the order given.
    void setProgressoDoCiclo(const QString& texto);
    // Empties the monitor log (a new cycle starts with a clean one).
    void limparMonitor();

    // Where an Asuan cycle looks for the PLC tag library: the program's folder, then the lib
    // folder beside it in a build tree.
    QStringList pastasBibliotecaTags() const;
    void setPastasBibliotecaTags(const QStringList& pastas) { pastasBibliotecaTags_ = pastas; }

    // The Asuan tag link is rebuilt (stop, start) every interval while an Asuan cycle runs.
    static constexpr std::chrono::milliseconds kIntervaloTimerThread{1500000};
    void setIntervaloTimerThread(std::chrono::milliseconds intervalo);
    bool timerThreadAtivo() const;
    void TimerThreadTimer();

    // Boxes the cycles have recorded since the controller was made.
    int caixasRegistradas() const { return caixasRegistradas_; }

    // The day's records of the chosen line (0: all lines), newest first.
    void btnatualizarClick();
    const db::Query& MainTable() const { return mainTable_; }

    // Monitor log: lines "dd/mm/yyyy hh:mm:ss:zzz: text" while monitoring is on; from any
    // thread, appended on the main thread in the order given; the newest MonitorLines kept.
    void setMonitorar(bool on);
    bool monitorar() const { return monitorar_; }
    void Monitoragem(const QString& texto) override;
    const QStringList& monitorLog() const { return log_; }

    Mailbox& mailbox() { return mailbox_; }
    // The station's settings (korvo.ini), read when the controller is made; a cycle takes them
    // when it starts.
    const ParametrosEstacao& parametros() const { return parametros_; }
    void setParametros(const ParametrosEstacao& parametros) { parametros_ = parametros; }
    OperatorNotifier& notifier() { return notifier_; }
    db::Database& database() { return database_; }

    db::Query& Q_Parametros() override { return qParametros_; }
    const db::Query& Q_Processo() const override { return qProcesso_; }
    const db::Query& Q_ParametrosProducao() const override { return qParametrosProducao_; }
    QString nomeEstacao() const override { return estacao_; }
    int codigoSIF() const override { return codigoSIF_; }
    void setCodigoSIF(int sif) override { codigoSIF_ = sif; }
    void LimparRetornosSerial() override;
    const db::Query& Q_ValidaTodasLinhasAplipack() const { return qTodasAplipack_; }
    const db::Query& Q_ValidaTodasLinhasTorfresma() const { return qTodasTorfresma_; }

    static constexpr int codControleConexao = 10;
    // What a network scale's stream keeps between two looks of the cycle, in characters.
    static constexpr qsizetype kLimiteBalancaRede = 4096;

    // One entry of the line list as the window's line combo shows it.
    struct LinhaDisponivel {
        double id = 0;
        QString descricao;
    };
    // The line list in its order; the chosen line stays chosen.
    QList<LinhaDisponivel> linhasDisponiveis();
    // No line chosen (the combo emptied): the start button cannot be pressed.
    void limparSelecaoLinha();
    // The day's records, for a grid that reads them row by row.
    db::Query& MainTable() { return mainTable_; }

signals:
    void progressoAlterado(const QString& texto);
    void estadoAlterado();
    void registrosAtualizados();
    void linhaMonitorada(const QString& linha);
    // A box's records are committed (ms from the arrival of its text).
    void caixaRegistrada(double milissegundos);
    // A cycle went through its termination handler.
    void cicloEncerrado();
    // A label went to the printer (its bytes as sent), from any of the station's label jobs.
    void etiquetaEnviada(const QByteArray& etiqueta);
    // After FormClose, when no cycle uses the controller any more.
    void released();

private:
    void AtualizarBotaoInicio();
    void Q_EmpresaAfterScroll();
    void abrirParametros();
    void appendMonitorLine(const QString& linha);
    bool iniciarCiclo();
    double layoutErroDoCiclo() const;
    void liberarSeFechando();

    db::Database& database_;
    OperatorNotifier& notifier_;
    Mailbox mailbox_;
    ParametrosEstacao parametros_ = ParametrosEstacao::ler();
    db::Query qEmpresa_;
    db::Query qTodasAplipack_;
    db::Query qTodasTorfresma_;
    db::Query qParametros_;
    db::Query qParametrosProducao_;
    db::Query qProcesso_;
    db::Query mainTable_;
    double dataProducao_ = 0;
    QString estacao_;
    QString progresso_;
    bool inicioHabilitado_ = false;
    Estado estado_ = Estado::Aguardando;
    std::atomic<bool> monitorar_{false};
    std::atomic<int> codigoSIF_{0};
    QStringList log_;
    QPointer<TThreadLeitura> ciclo_;
    QStringList pastasBibliotecaTags_;
    QTimer* timerThread_ = nullptr;
    int ciclosAtivos_ = 0;
    std::atomic<bool> cbReiniciaThread_{false};
    std::chrono::milliseconds pausaConfirmacao_{800};
    int caixasRegistradas_ = 0;
    bool fechando_ = false;
    labels::AcompanhamentoImpressora acompanhamento_;
    QByteArray ultimaEtiqueta_;
    ReimpressaoEtiquetas* reimpressao_ = nullptr;
};

} // namespace korvo::station
