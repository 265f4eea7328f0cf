/*
 * Runs the production station from the main thread: it holds the chosen line, date and
 * workstation, and starts and stops the reading cycles that work in threads of their own.
 * Equipment handlers leave their text in the mailbox for the cycle, while progress and monitor
 * texts come back through queued calls. Stopping a cycle does not wait for it, so an old one may
 * still be ending while a new one runs: ciclo_ marks the current cycle and ciclosAtivos_ counts
 * them all. FormShow has to open the queries before a line can be chosen. After FormClose, release
 * waits for the last cycle and the last reprint.
 */
#include "station/StationController.h"

#include "host/U_KORVO.h"
#include "labels/TEtiqueta.h"
#include "labels/TGeraEtiquetaTesteira.h"
#include "platform/AnsiCodec.h"
#include "platform/OleDate.h"
#include "platform/TextFormat.h"
#include "production/ProductionStatements.h"
#include "station/EtiquetaDoRegistro.h"
#include "station/ReimpressaoEtiquetas.h"
#include "station/StationLog.h"
#include "station/StationStatements.h"
#include "station/TThreadLeitura.h"

#include "platform/PlatformPaths.h"

#include <QAbstractSocket>
#include <QDateTime>
#include <QDir>
#include <QMetaObject>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace korvo::station {

// The queries are only bound to their statements here. FormShow opens them, except mainTable_,
// which waits for btnatualizarClick.
StationController::StationController(db::Database& database, OperatorNotifier& notifier,
                                     QObject* parent)
    : QObject(parent), database_(database), notifier_(notifier),
      qEmpresa_(database, StationStatements::Empresa),
      qTodasAplipack_(database, StationStatements::ValidaTodasLinhasAplipack),
      qTodasTorfresma_(database, StationStatements::ValidaTodasLinhasTorfresma),
      qParametros_(database, production::ProductionStatements::Parametros),
      qParametrosProducao_(database, StationStatements::ParametrosProducao),
      qProcesso_(database, StationStatements::Processo),
      mainTable_(database, StationStatements::MainTable), timerThread_(new QTimer(this)) {
    // 1500000 ms is 25 minutes. The timer stays idle until ControlarProcesso starts it for an
    // Asuan cycle.
    timerThread_->setInterval(kIntervaloTimerThread);
    connect(timerThread_, &QTimer::timeout, this, &StationController::TimerThreadTimer);
    // What the label jobs learn of the printer reaches the progress text and the preview.
    acompanhamento_.aoConsultarImpressora = [this](const QString& situacao) {
        // An empty status leaves the present progress text standing.
        if (!situacao.isEmpty())
            setProgressoDoCiclo(situacao);
    };
    acompanhamento_.aoEnviarEtiqueta = [this](const QByteArray& etiqueta) {
        // The bytes are captured by value because the lambda runs later, on the controller's
        // thread; ultimaEtiqueta_ is thus written there and needs no lock.
        QMetaObject::invokeMethod(
            this,
            [this, etiqueta] {
                ultimaEtiqueta_ = etiqueta;
                emit etiquetaEnviada(etiqueta);
            },
            Qt::QueuedConnection);
    };
    reimpressao_ = new ReimpressaoEtiquetas(*this);
    // A reprint can be the last thing that holds back the release after FormClose, so the end of
    // one checks again.
    connect(reimpressao_, &ReimpressaoEtiquetas::concluida, this, [this] { liberarSeFechando(); });
}

StationController::~StationController() {
    // Only an idle controller is released (see FormClose); a cycle never outlives it.
    if (ciclosAtivos_ > 0)
        qCCritical(lcStation) << "station released while" << ciclosAtivos_ << "cycle(s) run";
}

// The order matters: the company comes from the current row of qEmpresa_ and the workstation name
// is a query parameter, so both must be there before abrirParametros. Q_EmpresaAfterScroll then
// works out the button again, now with date and workstation known.
void StationController::FormShow() {
    qEmpresa_.open();
    qTodasAplipack_.open();
    qTodasTorfresma_.open();
    AtualizarBotaoInicio();
    // Drops the time of day and keeps the day number: 45000.75 becomes 45000.
    dataProducao_ = std::floor(host::U_KORVO::DataHoraServidor());
    estacao_ = host::U_KORVO::RetornaNomeEstacao();
    abrirParametros();
    Q_EmpresaAfterScroll();
    setProgresso(QStringLiteral("Aguardando iniciar o processo..."));
}

void StationController::abrirParametros() {
    const double empresa = qEmpresa_.field(QStringLiteral("codigo_empresa")).asFloat();
    qParametros_.setParam(QStringLiteral("codigo_empresa"), empresa);
    qParametros_.open();
    qParametrosProducao_.setParam(QStringLiteral("CODIGO_EMPRESA"), empresa);
    qParametrosProducao_.setParam(QStringLiteral("NOME_ESTACAO"), estacao_);
    qParametrosProducao_.open();
}

QString StationController::caption() const {
    // Read from the row qEmpresa_ stands on; a supplier other than exactly "Asuan" gets the scale
    // and serial reader caption.
    const bool asuan = qEmpresa_.field(QStringLiteral("FORNECEDOR_ESTEIRA_AUTOMAT")).asString() ==
                       QLatin1String("Asuan");
    return asuan ? QStringLiteral("Produção Automática - Asuan")
                 : QStringLiteral("Produção Automática - Conexão Balança/Leitor Serial");
}

bool StationController::selecionarLinha(double idLinhaProducao) {
    // The running test comes first, so that locate() cannot move the selection under a running
    // cycle.
    if (executando() ||
        !qEmpresa_.locate(QStringLiteral("id_linha_producao"), Variant(idLinhaProducao)))
        return false;
    Q_EmpresaAfterScroll();
    return true;
}

// The choice has no field of its own: it is the row on which qEmpresa_ stands, so moving that
// cursor changes the chosen line.
double StationController::linhaSelecionada() const {
    return qEmpresa_.field(QStringLiteral("id_linha_producao")).asFloat();
}

bool StationController::todasLinhas() const {
    return qEmpresa_.field(QStringLiteral("descricao")).asString() == QLatin1String("TODAS");
}

void StationController::Q_EmpresaAfterScroll() {
    AtualizarBotaoInicio();
    qProcesso_.setParam(QStringLiteral("ID_LINHA_PRODUCAO"), linhaSelecionada());
    qProcesso_.open();
}

// Ignored while a cycle runs. A day of 0 counts as no date and disables the start button.
void StationController::setDataProducao(double dia) {
    if (executando())
        return;
    dataProducao_ = dia;
    AtualizarBotaoInicio();
}

void StationController::setEstacao(const QString& nome) {
    estacao_ = nome;
    AtualizarBotaoInicio();
}

void StationController::AtualizarBotaoInicio() {
    const bool possible = !estacao_.isEmpty() && !qEmpresa_.eof() && dataProducao_ != 0;
    // A running station keeps its button: it is how the operator stops it.
    inicioHabilitado_ = possible || executando();
    emit estadoAlterado();
}

void StationController::setProgresso(const QString& texto) {
    progresso_ = texto;
    emit progressoAlterado(texto);
}

// ---- start and stop -------------------------------------------------------------------------

void StationController::btnInicioClick() {
    if (!executando()) {
        iniciarCiclo();
        return;
    }
    // Cleared before the stop, or ExecutarDepoisThread would answer the operator's stop with a new
    // cycle.
    vReiniciaThread = false;
    ControlarProcesso(false);
}

TThreadLeitura* StationController::cicloAtual() const {
    return ciclo_;
}

// Creates a cycle for the chosen line and starts it; false when its creation was given up.
bool StationController::iniciarCiclo() {
    TThreadLeitura* ciclo = TThreadLeitura::Create(*this);
    if (!ciclo)
        return false;
    ciclo_ = ciclo;
    // Counted before the thread starts; ExecutarDepoisThread takes the cycle off again when it has
    // finished.
    ++ciclosAtivos_;
    // The pointer is captured because ciclo_ may already name a newer cycle when this queued call
    // arrives.
    connect(
        ciclo, &QThread::finished, this, [this, ciclo] { ExecutarDepoisThread(ciclo); },
        Qt::QueuedConnection);
    // With this as context the lambda runs on the controller's thread, so the counter needs no
    // lock.
    connect(ciclo, &TThreadLeitura::caixaRegistrada, this, [this](double ms) {
        ++caixasRegistradas_;
        emit caixaRegistrada(ms);
    });
    // This starts the thread, so it follows the connections; otherwise an early signal could be
    // missed.
    ControlarProcesso(true);
    return true;
}

void StationController::ControlarProcesso(bool start) {
    if (start) {
        // Both flags are set afresh for each start, so an error or a stop of the previous cycle
        // does not carry over.
        vErroThread = false;
        vReiniciaThread = cbReiniciaThread_.load();
        estado_ = Estado::Executando;
        setProgresso(QStringLiteral("Aguardando a pesagem..."));
        if (ciclo_ && ciclo_->ehAsuan())
            timerThread_->start();
        if (ciclo_) {
            // The cycle's reading state and settings are filled in before start(), so its thread
            // finds them ready.
            ciclo_->LimparLeitura();
            const Variant rendimento =
                host::U_KORVO::BuscaConfiguracao(QStringLiteral("utiliza_rendimento"));
            // A missing setting counts as 0.
            ciclo_->utiliza_rendimento = rendimento.isNullOrUnassigned() ? Variant(0) : rendimento;
            ciclo_->idioma_padrao = 0;
            // A cycle that is already running or has finished is not started again.
            if (!ciclo_->isRunning() && !ciclo_->isFinished())
                ciclo_->start();
        }
    } else {
        // From here executando() is false, so the next click can create a new cycle while this one
        // is still ending.
        estado_ = Estado::Parado;
        setProgresso(QStringLiteral("Parado"));
        if (ciclo_ && ciclo_->ehAsuan())
            timerThread_->stop();
        if (ciclo_)
            ciclo_->AvisarEquipamentoParado();
        // A cycle already told to end is not disconnected and terminated a second time.
        if (ciclo_ && !ciclo_->Terminated()) {
            ciclo_->DesconectarThread();
            ciclo_->Terminate();
        }
        Monitoragem(QStringLiteral("Finalizando Processo"));
    }
    AtualizarBotaoInicio();
}

void StationController::ExecutarDepoisThread(TThreadLeitura* ciclo) {
    --ciclosAtivos_;
    // An older cycle must not touch the progress text, the state or ciclo_, which belong to its
    // successor by now.
    if (ciclo == ciclo_) {
        setProgresso(QStringLiteral("Parado"));
        // Done while ciclo_ is still set, because ControlarProcesso stops the Asuan timer and
        // tells the equipment through it.
        if (vErroThread)
            ControlarProcesso(false);
        // Cleared before the restart: iniciarCiclo fills it again, and if creation is given up it
        // stays null for the test below.
        ciclo_ = nullptr;
        if (vReiniciaThread && ciclo->isFinished() && !fechando_)
            iniciarCiclo();
        if (!ciclo_ && estado_ == Estado::Executando) {
            // The cycle ended on its own without an error handler stopping the window.
            estado_ = Estado::Parado;
            AtualizarBotaoInicio();
        }
    }
    // An older cycle (the 25-minute rebuild) only releases itself.
    ciclo->deleteLater();
    emit cicloEncerrado();
    liberarSeFechando();
}

void StationController::FormClose() {
    // Set before the cycle is told to stop, so that its termination handler does not start another
    // one.
    fechando_ = true;
    if (ciclo_ && !ciclo_->Terminated())
        ciclo_->Terminate();
    liberarSeFechando();
}

void StationController::liberarSeFechando() {
    // Checked wherever one of these conditions may have just come true: on closing, after a cycle
    // and after a reprint. An idle station is released inside FormClose itself.
    if (fechando_ && ciclosAtivos_ == 0 && reimpressao_->pendentes() == 0)
        emit released();
}

// The Asuan link is rebuilt: the running cycle stops and a new one starts at once (the old
// one ends on its own; its termination handler leaves the new one alone).
void StationController::TimerThreadTimer() {
    // The first click sets the state to Parado at once, so the second one starts a cycle.
    // ciclosAtivos_ goes from 1 to 2 until the old thread has finished, then back to 1.
    btnInicioClick();
    btnInicioClick();
}

void StationController::setIntervaloTimerThread(std::chrono::milliseconds intervalo) {
    timerThread_->setInterval(intervalo);
}

bool StationController::timerThreadAtivo() const {
    return timerThread_->isActive();
}

QStringList StationController::pastasBibliotecaTags() const {
    if (!pastasBibliotecaTags_.isEmpty())
        return pastasBibliotecaTags_;
    const QDir programa(PlatformPaths::executableFolder());
    return {programa.path(), programa.filePath(QStringLiteral("../lib"))};
}

// ---- the error label ------------------------------------------------------------------------

bool StationController::ImpressaoErro(int qtd, const QString& NumeroCaixa, double idioma) {
    // Building the label, creating the job and waiting for it all sit inside the try, so a
    // std::exception from one of them becomes a log entry and false instead of leaving the cycle's
    // thread.
    try {
        const labels::TEtiqueta etq = EtiquetaDoRegistro::etiquetaDeErro(
            *this, qtd, NumeroCaixa, idioma, layoutErroDoCiclo());
        labels::TGeraEtiquetaTesteira::Ambiente ambiente;
        ambiente.notificador = &notifier_;
        ambiente.pausaConfirmacao = pausaConfirmacao_;
        return CriarEtiqueta(etq, ambiente).aguardar();
    } catch (const std::exception& e) {
        qCWarning(lcStation) << "error label not printed:" << e.what();
        return false;
    }
}

bool StationController::ReimprimirEtiqueta(double idProducaoAutomatica) {
    return reimpressao_->reimprimir(idProducaoAutomatica);
}

int StationController::reimpressoesPendentes() const {
    return reimpressao_->pendentes();
}

labels::ConclusaoEtiqueta
StationController::CriarEtiqueta(const labels::TEtiqueta& etq,
                                 const labels::TGeraEtiquetaTesteira::Ambiente& ambiente) {
    // The caller's settings are const, so a copy takes the printer callbacks. It points to a
    // member of this controller, which must therefore outlive the jobs.
    labels::TGeraEtiquetaTesteira::Ambiente comAcompanhamento = ambiente;
    comAcompanhamento.acompanhamento = &acompanhamento_;
    return labels::TGeraEtiquetaTesteira::CriarEtq(etq, false, comAcompanhamento);
}

// The error layout of the running cycle's line (the box's line), else of the chosen line.
double StationController::layoutErroDoCiclo() const {
    const QString coluna = QStringLiteral("ID_LAYOUT_PRE_ETQ_ERRO");
    TThreadLeitura* ciclo = ciclo_;
    // The tests run from the pointer to the open query, its row and then the field, as each needs
    // the one before. A null layout on the box's line falls back to the chosen line too.
    if (ciclo && ciclo->Q_LinhaProducao && ciclo->Q_LinhaProducao->isOpen() &&
        !ciclo->Q_LinhaProducao->isEmpty() && !ciclo->Q_LinhaProducao->field(coluna).isNull())
        return ciclo->Q_LinhaProducao->field(coluna).asFloat();
    return qEmpresa_.field(coluna).asFloat();
}

// ---- equipment handlers ---------------------------------------------------------------------

void StationController::DataPacketLeitorPacket(const QString& str) {
    mailbox_.set(Mailbox::RetornoComPortLeitor, TextFormat::trim(str));
}

void StationController::DataPacketBalancaPacket(const QString& str) {
    mailbox_.set(Mailbox::RetornoComPortBalanca, TextFormat::trim(str));
}

void StationController::ssClientBalancaRead(QAbstractSocket& socket) {
    // The scale's stream is kept until the cycle takes it, so no chunk is read twice; a scale
    // that streams between boxes keeps only its newest bytes.
    mailbox_.append(Mailbox::RetornossClientBalanca, AnsiCodec::decode(socket.readAll()),
                    kLimiteBalancaRede);
}

void StationController::setProgressoDoCiclo(const QString& texto) {
    // Queued even when called on the main thread, so the text changes after the current handler
    // returns.
    QMetaObject::invokeMethod(
        this, [this, texto] { setProgresso(texto); }, Qt::QueuedConnection);
}

void StationController::limparMonitor() {
    log_.clear();
}

// ---- records ----------------------------------------------------------------------------------

void StationController::btnatualizarClick() {
    // Date and line are read at this moment; a later change of either shows after the next call.
    mainTable_.close();
    mainTable_.setParam(QStringLiteral("data_criacao"), Variant::dateTime(dataProducao_));
    mainTable_.setParam(QStringLiteral("id_linha_producao"), linhaSelecionada());
    mainTable_.open();
    emit registrosAtualizados();
}

// Clears the two serial entries; the network scale's text stays in the mailbox.
void StationController::LimparRetornosSerial() {
    mailbox_.clear(Mailbox::RetornoComPortLeitor);
    mailbox_.clear(Mailbox::RetornoComPortBalanca);
}

void StationController::setMonitorar(bool on) {
    // Monitoring starts with an empty log, while switching it off keeps the lines. The log is
    // cleared before the flag is set, so no new line is lost.
    if (on)
        log_.clear();
    monitorar_ = on;
}

void StationController::Monitoragem(const QString& texto) {
    if (!monitorar_)
        return;
    // The time is taken in the calling thread, so a line that waits in the queue keeps the moment
    // of its event.
    const QString linha =
        QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss:zzz")) +
        QStringLiteral(": ") + texto;
    // log_ has no lock, so another thread hands its line over to the main thread.
    if (QThread::currentThread() == thread())
        appendMonitorLine(linha);
    else
        QMetaObject::invokeMethod(
            this, [this, linha] { appendMonitorLine(linha); }, Qt::QueuedConnection);
}

// Only the newest lines are kept: a station runs for months.
void StationController::appendMonitorLine(const QString& linha) {
    log_.append(linha);
    // With a limit of 500, the 501st line pushes out the oldest one. A setting of 0 or less still
    // keeps the newest line.
    const qsizetype excesso = log_.size() - std::max(parametros_.monitorLines, 1);
    if (excesso > 0)
        log_.remove(0, excesso);
    emit linhaMonitorada(linha);
}

// ---- the window's line combo ------------------------------------------------------------------

QList<StationController::LinhaDisponivel> StationController::linhasDisponiveis() {
    QList<LinhaDisponivel> linhas;
    // The loop moves the cursor that marks the chosen line, so its position is noted here and
    // restored afterwards.
    const qsizetype atual = qEmpresa_.recNo();
    for (qEmpresa_.first(); !qEmpresa_.eof(); qEmpresa_.next())
        linhas.append({qEmpresa_.field(QStringLiteral("id_linha_producao")).asFloat(),
                       qEmpresa_.field(QStringLiteral("descricao")).asString()});
    qEmpresa_.moveTo(atual);
    return linhas;
}

void StationController::limparSelecaoLinha() {
    if (executando())
        return;
    // No row is current after this. qProcesso_ is not opened again, so it keeps what it held for
    // the last line.
    qEmpresa_.moveTo(-1);
    AtualizarBotaoInicio();
}

} // namespace korvo::station
