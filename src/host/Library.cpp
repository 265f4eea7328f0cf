#include "host/Library.h"

#include "dialogs/ApplicationExceptions.h"
#include "dialogs/KorvoApplication.h"
#include "dialogs/TF_Erro.h"
#include "host/TDataModule_Library.h"
#include "host/U_KORVO.h"
#include "platform/db/DatabaseError.h"
#include "station/HeadlessStation.h"

#include <QApplication>
#include <QLoggingCategory>

namespace korvo::host {

namespace {
Q_LOGGING_CATEGORY(lcLibrary, "korvo.library", QtInfoMsg)

int appArgc = 1;
char appName[] = "korvo_producao";
char* appArgv[] = {appName, nullptr};
QApplication* ownApplication = nullptr;
dialogs::TF_Erro* F_Erro = nullptr;

// The library's own application object when the process has none; its event delivery hands
// any exception escaping a handler to the application's exception handler.
void createApplicationObject() {
    if (QCoreApplication::instance())
        return;
    // A station with no display runs offscreen rather than failing to start.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ownApplication = new dialogs::KorvoApplication(appArgc, appArgv);
}

// Forms need a widget application; a host that runs without one gets its errors in the log.
void createErrorDialog() {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        qCWarning(lcLibrary) << "The host's application object has no widgets: no error dialog";
        return;
    }
    F_Erro = new dialogs::TF_Erro;
}

// Every exception that reaches the library's event handling is shown by the error dialog.
void installExceptionHandler() {
    if (!F_Erro)
        return;
    dialogs::ApplicationExceptions::setHandler(
        [erro = F_Erro](QObject* sender, const std::exception& error) {
            erro->Translate(sender, error);
        });
}
} // namespace

QByteArray Library::lastError;

void Library::load() {
    createApplicationObject();
    createErrorDialog();
    DataModule_Library = new TDataModule_Library(QCoreApplication::instance());
    // The short date format is the library's fixed "dd/mm/yyyy" (TextFormat), whatever the locale.
}

void Library::dbSync(db::Connection* hostConnection) {
    if (!hostConnection)
        throw db::DatabaseError(QStringLiteral("DBSync: no database connection given"));
    if (!DataModule_Library)
        throw db::DatabaseError(QStringLiteral("DBSync: the library is not loaded"));
    // Qt creates window handles itself when a window is shown: nothing to create first.
    installExceptionHandler();
    db::Database& database = DataModule_Library->Database1;
    database.closeDatasets();
    database.close();
    database.attach(hostConnection);
    const QString parameters = U_KORVO::SincronizarParametrosBDE();
    database.detach();
    database.setParams(parameters.split(QLatin1Char('\n'), Qt::SkipEmptyParts));
    database.attach(hostConnection);
    bool ok = false;
    int language = database.paramValue(QStringLiteral("LANGUAGE")).trimmed().toInt(&ok);
    if (!ok)
        language = LanguageDispatcher::Portuguese;
    DataModule_Library->siLangDispatcher_Main.setActiveLanguage(language);
    qCInfo(lcLibrary) << "Bound to the host's connection; language" << language;
}

int Library::headless(double idLinhaProducao, int stopAfter, bool restart) {
    if (!DataModule_Library || !DataModule_Library->Database1.connected())
        throw db::DatabaseError(QStringLiteral("The station needs DBSync first"));
    station::HeadlessStation::Options options;
    options.idLinhaProducao = idLinhaProducao;
    options.pararApos = stopAfter;
    options.reiniciar = restart;
    station::HeadlessStation headless(DataModule_Library->Database1, options);
    // Without a window an error escaping an event handler is written out, not shown.
    dialogs::ApplicationExceptions::setHandler([&headless](QObject*, const std::exception& error) {
        headless.escrever(QStringLiteral("ERRO: ") + QString::fromUtf8(error.what()));
    });
    int result = 0;
    try {
        result = headless.run();
    } catch (...) {
        dialogs::ApplicationExceptions::clearHandler();
        installExceptionHandler();
        throw;
    }
    dialogs::ApplicationExceptions::clearHandler();
    installExceptionHandler();
    return result;
}

void Library::libExit() {
    dialogs::ApplicationExceptions::clearHandler();
    dialogs::TF_Erro* erro = F_Erro;
    F_Erro = nullptr;
    delete erro;
    TDataModule_Library* module = DataModule_Library;
    DataModule_Library = nullptr;
    delete module;
}

void Library::unload() {
    libExit();
    delete ownApplication;
    ownApplication = nullptr;
}

} // namespace korvo::host
