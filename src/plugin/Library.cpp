#include "plugin/Library.h"

#include "dialogs/ApplicationExceptions.h"
#include "dialogs/TF_Erro.h"
#include "host/TDataModule_Library.h"
#include "host/U_KORVO.h"
#include "platform/HeadlessNotifier.h"
#include "platform/OleDate.h"
#include "platform/db/DatabaseError.h"
#include "plugin/KorvoApplication.h"
#include "station/HeadlessStation.h"
#include "station/NotificadorJanela.h"
#include "station/TF_ProducaoAutomatizada.h"

#include <QApplication>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPointer>

#include <cmath>
#include <memory>

namespace korvo::plugin {

using host::DataModule_Library;
using host::LanguageDispatcher;
using host::TDataModule_Library;
using host::U_KORVO;

namespace {
Q_LOGGING_CATEGORY(lcLibrary, "korvo.library", QtInfoMsg)

int appArgc = 1;
char appName[] = "korvo_producao";
char* appArgv[] = {appName, nullptr};
QApplication* ownApplication = nullptr;
dialogs::TF_Erro* F_Erro = nullptr;
// Station windows made by Ex_F_ProducaoAutomatizada and not destroyed yet.
QList<QPointer<station::TF_ProducaoAutomatizada>> F_ProducaoAutomatizada;

struct Preselecao {
    bool definida = false;
    double idLinhaProducao = 0;
    bool iniciar = false;
};
Preselecao preselecao;

constexpr double kDiferencaMaximaRelogio = 0.125; // three hours, in days

// The library's own application object when the process has none; its event delivery hands
// any exception escaping a handler to the application's exception handler.
void createApplicationObject() {
    if (QCoreApplication::instance())
        return;
    // A station with no display runs offscreen rather than failing to start.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ownApplication = new KorvoApplication(appArgc, appArgv);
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

// A station window still open at LibExit is closed, and destroyed once its cycle has ended.
void fecharJanelasEstacao() {
    const QList<QPointer<station::TF_ProducaoAutomatizada>> janelas = F_ProducaoAutomatizada;
    F_ProducaoAutomatizada.clear();
    for (const QPointer<station::TF_ProducaoAutomatizada>& janela : janelas) {
        if (!janela)
            continue;
        if (!janela->foiLiberada()) {
            qCWarning(lcLibrary) << "LibExit with a station window open: it is closed first";
            QEventLoop espera;
            QObject::connect(janela, &station::TF_ProducaoAutomatizada::liberada, &espera,
                             &QEventLoop::quit);
            janela->Encerrar();
            if (janela && !janela->foiLiberada())
                espera.exec();
        }
        delete janela.data();
    }
}

// A server that needs the role while the installation has no role password: the operator is
// told in a message box when there is a screen, else in the operator's log.
void avisarSemSenhaPapel(db::Connection& conexao) {
    const bool exigePapel = TDataModule_Library::serverNeedsRole(conexao);
    const QString plataforma = QGuiApplication::platformName();
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) &&
        plataforma != QLatin1String("offscreen") && plataforma != QLatin1String("minimal")) {
        station::NotificadorJanela aviso;
        DataModule_Library->warnIfNoRolePassword(exigePapel, aviso);
    } else {
        HeadlessNotifier aviso;
        DataModule_Library->warnIfNoRolePassword(exigePapel, aviso);
    }
}

QString textoDaLibrary(const char* texto) {
    return QCoreApplication::translate("korvo::plugin::Library", texto);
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
    avisarSemSenhaPapel(*hostConnection);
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

bool Library::relogioAceitavel(double servidor, double local) {
    // Whole milliseconds: a difference of exactly three hours passes, one more millisecond not.
    const auto ms = [](double dias) { return std::llround(dias * OleDate::kMillisPerDay); };
    const qint64 limite = ms(kDiferencaMaximaRelogio);
    return !(ms(servidor) - limite > ms(local)) && !(ms(servidor) + limite < ms(local));
}

void Library::preselecionarEstacao(double idLinhaProducao, bool iniciar) {
    preselecao = {true, idLinhaProducao, iniciar};
}

int Library::producaoAutomatizada(bool modal) {
    if (!DataModule_Library || !DataModule_Library->Database1.connected())
        throw db::DatabaseError(QStringLiteral("The station needs DBSync first"));
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        throw db::DatabaseError(QStringLiteral("The station window needs a widget application"));
    auto janela = std::make_unique<station::TF_ProducaoAutomatizada>(DataModule_Library->Database1);
    if (preselecao.definida)
        janela->preselecionar(preselecao.idLinhaProducao, preselecao.iniciar);
    F_ProducaoAutomatizada.removeIf([](const auto& destruida) { return destruida.isNull(); });
    F_ProducaoAutomatizada.append(janela.get());
    if (!modal) {
        // The window frees itself once closed and released.
        janela.release()->Show();
        return JanelaExibida;
    }
    if (!relogioAceitavel(U_KORVO::DataHoraServidor(), OleDate::now())) {
        QMessageBox aviso(QMessageBox::Warning,
                          textoDaLibrary(QT_TRANSLATE_NOOP("korvo::plugin::Library", "Aviso")),
                          textoDaLibrary(QT_TRANSLATE_NOOP(
                              "korvo::plugin::Library",
                              "Data/hora do servidor é muito diferente do computador local.")),
                          QMessageBox::Ok);
        aviso.setObjectName(QStringLiteral("AvisoRelogio"));
        aviso.exec();
        return RelogioDivergente;
    }
    janela->ShowModal();
    return JanelaExibida;
}

void Library::libExit() {
    fecharJanelasEstacao();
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

} // namespace korvo::plugin
