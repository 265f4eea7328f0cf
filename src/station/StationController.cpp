#include "station/StationController.h"

#include "host/U_KORVO.h"
#include "platform/OleDate.h"
#include "production/ProductionStatements.h"
#include "station/StationStatements.h"

#include <QDateTime>
#include <QMetaObject>
#include <QThread>

#include <cmath>

namespace korvo::station {

StationController::StationController(db::Database& database, OperatorNotifier& notifier,
                                     QObject* parent)
    : QObject(parent), database_(database), notifier_(notifier),
      qEmpresa_(database, StationStatements::Empresa),
      qTodasAplipack_(database, StationStatements::ValidaTodasLinhasAplipack),
      qTodasTorfresma_(database, StationStatements::ValidaTodasLinhasTorfresma),
      qParametros_(database, production::ProductionStatements::Parametros),
      qParametrosProducao_(database, StationStatements::ParametrosProducao),
      qProcesso_(database, StationStatements::Processo),
      mainTable_(database, StationStatements::MainTable) {}

StationController::~StationController() = default;

void StationController::FormShow() {
    qEmpresa_.open();
    qTodasAplipack_.open();
    qTodasTorfresma_.open();
    AtualizarBotaoInicio();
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
    const bool asuan = qEmpresa_.field(QStringLiteral("FORNECEDOR_ESTEIRA_AUTOMAT")).asString() ==
                       QLatin1String("Asuan");
    return asuan ? QStringLiteral("Produção Automática - Asuan")
                 : QStringLiteral("Produção Automática - Conexão Balança/Leitor Serial");
}

bool StationController::selecionarLinha(double idLinhaProducao) {
    if (executando() ||
        !qEmpresa_.locate(QStringLiteral("id_linha_producao"), Variant(idLinhaProducao)))
        return false;
    Q_EmpresaAfterScroll();
    return true;
}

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

void StationController::btnatualizarClick() {
    mainTable_.close();
    mainTable_.setParam(QStringLiteral("data_criacao"), Variant::dateTime(dataProducao_));
    mainTable_.setParam(QStringLiteral("id_linha_producao"), linhaSelecionada());
    mainTable_.open();
    emit registrosAtualizados();
}

void StationController::LimparRetornosSerial() {
    mailbox_.clear(Mailbox::RetornoComPortLeitor);
    mailbox_.clear(Mailbox::RetornoComPortBalanca);
}

void StationController::setMonitorar(bool on) {
    if (on)
        log_.clear();
    monitorar_ = on;
}

void StationController::Monitoragem(const QString& texto) {
    if (!monitorar_)
        return;
    const QString linha =
        QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss:zzz")) +
        QStringLiteral(": ") + texto;
    if (QThread::currentThread() == thread())
        appendMonitorLine(linha);
    else
        QMetaObject::invokeMethod(
            this, [this, linha] { appendMonitorLine(linha); }, Qt::QueuedConnection);
}

void StationController::appendMonitorLine(const QString& linha) {
    log_.append(linha);
    emit linhaMonitorada(linha);
}

} // namespace korvo::station
