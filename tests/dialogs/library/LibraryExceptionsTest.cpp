#include "../DialogsTestSupport.h"
#include "dialogs/ApplicationExceptions.h"
#include "dialogs/TF_Erro.h"
#include "hostdb/EmbeddedDatabase.h"
#include "platform/Error.h"
#include "plugin/ProducaoExports.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <dlfcn.h>

using korvo::Error;
using korvo::db::Connection;
using korvo::dialogs::ApplicationExceptions;
using korvo::dialogs::TF_Erro;
using korvo::dialogs::test::ModalWatcher;
using korvo::hostdb::EmbeddedDatabase;

namespace {

// The library as the host lives it: loaded, bound to the host's connection, released.
class LoadedLibrary {
public:
    LoadedLibrary() {
        const QString path = dir.filePath(QStringLiteral("demo.db"));
        EmbeddedDatabase::createDemo(path);
        connection = std::make_unique<Connection>(std::make_unique<EmbeddedDatabase>(path));
        handle = dlopen(KORVO_PRODUCAO_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            throw Error(QString::fromUtf8(dlerror()));
        dbSync = reinterpret_cast<DBSyncFunction>(dlsym(handle, "DBSync"));
        libExit = reinterpret_cast<LibExitFunction>(dlsym(handle, "LibExit"));
    }
    ~LoadedLibrary() {
        libExit();
        dlclose(handle);
    }
    int sync() { return dbSync(0, reinterpret_cast<intptr_t>(connection.get()), 0); }

    QTemporaryDir dir;
    std::unique_ptr<Connection> connection;
    void* handle = nullptr;
    DBSyncFunction dbSync = nullptr;
    LibExitFunction libExit = nullptr;
};

// What the error dialog shows for the exceptions raised while events are processed.
QStringList shownWhile(const std::function<void()>& raise) {
    QStringList shown;
    ModalWatcher watcher([&shown](QWidget& modal) {
        if (auto* erro = qobject_cast<TF_Erro*>(&modal)) {
            shown.append(erro->Memo1->toPlainText());
            erro->SpeedButton1->click();
        }
    });
    raise();
    for (int i = 0; i < 200 && watcher.seen() == 0; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return shown;
}

TEST(LibraryExceptions, WithItsOwnApplicationAnExceptionEscapingAHandlerReachesTheErrorDialog) {
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    {
        LoadedLibrary library;
        // The plug-in exports only its C entry points: its application class is known by name.
        ASSERT_NE(QCoreApplication::instance(), nullptr);
        ASSERT_TRUE(QCoreApplication::instance()->inherits("korvo::plugin::KorvoApplication"));
        EXPECT_FALSE(ApplicationExceptions::hasHandler()); // installed by DBSync, not at load
        ASSERT_EQ(library.sync(), 0);
        EXPECT_TRUE(ApplicationExceptions::hasHandler());
        const QStringList shown = shownWhile([] {
            QTimer::singleShot(0, qApp,
                               [] { throw Error(QStringLiteral("ORA-20010: Balança sem porta")); });
        });
        EXPECT_EQ(shown, QStringList({QStringLiteral("Balança sem porta")}));
    }
    EXPECT_FALSE(ApplicationExceptions::hasHandler()); // LibExit took it away
    EXPECT_EQ(QCoreApplication::instance(), nullptr);  // unloading freed the library's own
}

TEST(LibraryExceptions, WithTheHostsApplicationTheLibrarysHandlersRouteToTheErrorDialog) {
    int argc = 1;
    char name[] = "host";
    char* argv[] = {name, nullptr};
    korvo::dialogs::test::useOffscreenWithoutDisplay();
    QApplication host(argc, argv);
    {
        LoadedLibrary library;
        EXPECT_EQ(QCoreApplication::instance(), &host);
        ASSERT_EQ(library.sync(), 0);
        const QStringList shown = shownWhile([] {
            QTimer::singleShot(0, qApp, [] {
                ApplicationExceptions::guard(nullptr, [] {
                    throw Error(QStringLiteral("ORA-20011: Impressora desligada"));
                });
            });
        });
        EXPECT_EQ(shown, QStringList({QStringLiteral("Impressora desligada")}));
    }
    EXPECT_EQ(QCoreApplication::instance(), &host);
}

} // namespace
