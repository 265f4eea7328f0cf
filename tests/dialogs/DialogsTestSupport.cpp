#include "DialogsTestSupport.h"

#include "host/TDataModule_Library.h"
#include "hostdb/EmbeddedDatabase.h"
#include "platform/db/Query.h"

#include <QApplication>

namespace korvo::dialogs::test {

namespace {
constexpr double kNow = 46371.5; // 15/12/2026 12:00 on the server
} // namespace

void useOffscreenWithoutDisplay() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

void ensureApplication() {
    if (QCoreApplication::instance())
        return;
    useOffscreenWithoutDisplay();
    static int argc = 1;
    static char name[] = "test_dialogs";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv); // lives as long as the test process
}

ModalWatcher::ModalWatcher(Inspect inspect) : inspect_(std::move(inspect)) {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] { check(); });
    timer_.start();
}

ModalWatcher::~ModalWatcher() {
    timer_.stop();
}

void ModalWatcher::check() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == handling_ || !modal->isVisible())
        return;
    handling_ = modal;
    ++seen_;
    if (inspect_)
        inspect_(*modal);
    if (handling_ && handling_->isVisible())
        handling_->close();
}

DemoDatabase::DemoDatabase() {
    const QString path = dir_.filePath(QStringLiteral("demo.db"));
    hostdb::SessionState session;
    session.clock = [] { return kNow; };
    hostdb::EmbeddedDatabase::createDemo(path, session);
    connection_ =
        std::make_unique<db::Connection>(std::make_unique<hostdb::EmbeddedDatabase>(path, session));
    host::DataModule_Library = new host::TDataModule_Library;
    host::DataModule_Library->Database1.attach(connection_.get());
}

DemoDatabase::~DemoDatabase() {
    delete host::DataModule_Library;
    host::DataModule_Library = nullptr;
}

int DemoDatabase::count(const QString& sql) {
    db::Query query(*connection_, sql);
    query.open();
    return query.field(qsizetype{0}).asInteger();
}

void DemoDatabase::addPendingInconsistency(int empresa, const QString& data, int chave,
                                           const QString& especie, const QString& documento,
                                           const QString& descricao) {
    db::Query insert(*connection_,
                     QStringLiteral("insert into korvo_fis.inconsistencia_contab_pendente "
                                    "(codigo_empresa, data, chave, especie, documento, "
                                    "descricao_erro) values (:empresa, :data, :chave, "
                                    ":especie, :documento, :descricao)"));
    insert.setParam(QStringLiteral("empresa"), empresa)
        .setParam(QStringLiteral("data"), data)
        .setParam(QStringLiteral("chave"), chave)
        .setParam(QStringLiteral("especie"), especie)
        .setParam(QStringLiteral("documento"), documento)
        .setParam(QStringLiteral("descricao"), descricao);
    insert.execSql();
}

} // namespace korvo::dialogs::test

// Under the leak checker: fontconfig keeps its configuration for the life of the process and
// never frees it; Qt loads it with the first text a widget draws.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
