#include "HostSession.h"

#include "platform/Error.h"
#include "platform/PlatformPaths.h"
#include "platform/db/Query.h"
#include "plugin/ProducaoExports.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

HostSession::HostSession(korvo::db::Connection& connection) : connection_(connection) {}

HostSession::~HostSession() {
    finish();
}

void HostSession::writeSessionParameters(const Options& options) {
    // The password never goes into the table: the connection is already open.
    const QList<QPair<QString, QString>> parameters = {
        {QStringLiteral("SERVER NAME"), options.serverName},
        {QStringLiteral("USER NAME"), options.userName},
        {QStringLiteral("NET PROTOCOL"), QStringLiteral("TNS")},
        {QStringLiteral("OPEN MODE"), QStringLiteral("READ/WRITE")},
        {QStringLiteral("LANGDRIVER"), QStringLiteral("BLLT1PT0")},
        {QStringLiteral("SQLPASSTHRU MODE"), QStringLiteral("SHARED AUTOCOMMIT")},
        {QStringLiteral("ENABLE INTEGERS"), QStringLiteral("FALSE")},
        {QStringLiteral("DEFAULT COMPANY"), QString::number(options.defaultCompany)},
        {QStringLiteral("LANGUAGE"), QString::number(options.language)},
    };
    korvo::db::Query insert(connection_,
                            QStringLiteral("insert into korvo.korvo_session (name, c_value, "
                                           "n_value) values (:name, :c_value, :n_value)"));
    int order = 0;
    for (const auto& [name, value] : parameters) {
        insert.setParam(QStringLiteral("name"), QStringLiteral("*BDE*") + name);
        insert.setParam(QStringLiteral("c_value"), value);
        insert.setParam(QStringLiteral("n_value"), ++order);
        insert.execSql();
    }
}

QString HostSession::libraryPath() {
    // The library lies beside the program, or in the lib folder next to bin/ in a build tree.
    const QDir bin(korvo::PlatformPaths::executableFolder());
    const QString name = QStringLiteral("libkorvo_producao.so");
    for (const QString& candidate :
         {bin.filePath(name), bin.filePath(QStringLiteral("../lib/") + name)}) {
        if (QFileInfo::exists(candidate))
            return QFileInfo(candidate).canonicalFilePath();
    }
    return bin.filePath(name);
}

void HostSession::load() {
    if (library_.isLoaded())
        return;
    library_.setFileName(libraryPath());
    if (!library_.load())
        throw korvo::Error(
            QStringLiteral("Cannot load %1: %2").arg(library_.fileName(), library_.errorString()));
}

QString HostSession::statementCatalog() {
    load();
    auto catalog =
        reinterpret_cast<LibStatementCatalogFunction>(library_.resolve("LibStatementCatalog"));
    return catalog ? QString::fromUtf8(catalog()) : QString();
}

void HostSession::start() {
    load();
    auto dbSync = reinterpret_cast<DBSyncFunction>(library_.resolve("DBSync"));
    auto lastError = reinterpret_cast<LibLastErrorFunction>(library_.resolve("LibLastError"));
    if (!dbSync || !lastError)
        throw korvo::Error(QStringLiteral("%1 does not export DBSync").arg(library_.fileName()));
    started_ = true;
    if (dbSync(0, reinterpret_cast<intptr_t>(&connection_), 0) != 0)
        throw korvo::Error(QStringLiteral("DBSync failed: ") + QString::fromUtf8(lastError()));
}

int HostSession::runHeadless(double idLinhaProducao, int stopAfter, bool restart) {
    auto headless =
        reinterpret_cast<ExProducaoHeadlessFunction>(library_.resolve("Ex_ProducaoHeadless"));
    auto lastError = reinterpret_cast<LibLastErrorFunction>(library_.resolve("LibLastError"));
    if (!headless || !lastError)
        throw korvo::Error(
            QStringLiteral("%1 does not export Ex_ProducaoHeadless").arg(library_.fileName()));
    const int result = headless(idLinhaProducao, stopAfter, restart ? 1 : 0);
    if (result == kHeadlessFailure)
        throw korvo::Error(QStringLiteral("Headless station failed: ") +
                           QString::fromUtf8(lastError()));
    return result;
}

void HostSession::presetStation(double idLinhaProducao, bool start) {
    load();
    auto preset = reinterpret_cast<LibPresetStationFunction>(library_.resolve("LibPresetStation"));
    if (!preset)
        throw korvo::Error(
            QStringLiteral("%1 does not export LibPresetStation").arg(library_.fileName()));
    preset(idLinhaProducao, start ? 1 : 0);
}

int HostSession::runWindow(bool modal) {
    auto window = reinterpret_cast<ExFProducaoAutomatizadaFunction>(
        library_.resolve("Ex_F_ProducaoAutomatizada"));
    auto lastError = reinterpret_cast<LibLastErrorFunction>(library_.resolve("LibLastError"));
    if (!window || !lastError)
        throw korvo::Error(QStringLiteral("%1 does not export Ex_F_ProducaoAutomatizada")
                               .arg(library_.fileName()));
    const int result = window(0, modal);
    if (result == kWindowFailure)
        throw korvo::Error(QStringLiteral("Station window failed: ") +
                           QString::fromUtf8(lastError()));
    // The enterprise system's message loop: the library's application object, which stops when
    // its last window has been closed.
    if (!modal && result == 0 && QCoreApplication::instance())
        QCoreApplication::exec();
    return result;
}

void HostSession::finish() {
    if (!library_.isLoaded())
        return;
    if (started_) {
        if (auto libExit = reinterpret_cast<LibExitFunction>(library_.resolve("LibExit")))
            libExit();
        started_ = false;
    }
    library_.unload();
}
