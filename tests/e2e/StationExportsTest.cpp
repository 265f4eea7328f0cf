// The station window as the enterprise system opens it: the library loaded at run time,
// DBSync, Ex_F_ProducaoAutomatizada modal or not, the window closed, LibExit, the library
// unloaded.

#include "hostdb/EmbeddedDatabase.h"
#include "platform/OleDate.h"
#include "platform/db/Connection.h"
#include "plugin/ProducaoExports.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <dlfcn.h>

using korvo::OleDate;
using korvo::db::Connection;
using korvo::hostdb::EmbeddedDatabase;
using korvo::hostdb::SessionState;

namespace {

constexpr double kTresHoras = 0.125;
constexpr double kUmSegundo = 1.0 / 86400;

// The next whole second: the server's clock (whole seconds, as Oracle's DATE) is then ahead
// of the local clock by at least the offset given.
double proximoSegundo(double dias) {
    const double segundos = std::ceil(dias * 86400.0);
    return segundos / 86400.0;
}

// What the host's screen shows while the export runs: the station window (closed at once
// by the operator) and the clock warning (confirmed).
struct Tela {
    QPointer<QWidget> janela;
    int janelas = 0;
    int avisos = 0;
    QString textoAviso;
    bool fecharJanela = true;

    void olhar() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible())
                continue;
            if (w->objectName() == QLatin1String("F_ProducaoAutomatizada") && w != janela) {
                janela = w;
                ++janelas;
                if (fecharJanela)
                    w->close();
            } else if (auto* aviso = qobject_cast<QMessageBox*>(w);
                       aviso && aviso->objectName() == QLatin1String("AvisoRelogio")) {
                ++avisos;
                textoAviso = aviso->text();
                aviso->accept();
            }
        }
    }
};

class JanelaPelaBiblioteca : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        qputenv("ClientName", "DEMO");
        qputenv("KORVO_WORK_FOLDER", dir.filePath(QStringLiteral("trabalho")).toLocal8Bit());
        path = dir.filePath(QStringLiteral("demo.db"));
        EmbeddedDatabase::createDemo(path);
        handle = dlopen(KORVO_PRODUCAO_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
        dbSync = reinterpret_cast<DBSyncFunction>(dlsym(handle, "DBSync"));
        janela = reinterpret_cast<ExFProducaoAutomatizadaFunction>(
            dlsym(handle, "Ex_F_ProducaoAutomatizada"));
        libExit = reinterpret_cast<LibExitFunction>(dlsym(handle, "LibExit"));
        lastError = reinterpret_cast<LibLastErrorFunction>(dlsym(handle, "LibLastError"));
        ASSERT_TRUE(dbSync && janela && libExit && lastError);
        // The library made the application object when it was loaded.
        ASSERT_NE(qobject_cast<QApplication*>(QCoreApplication::instance()), nullptr);
        vigia = std::make_unique<QTimer>();
        vigia->setInterval(10);
        QObject::connect(vigia.get(), &QTimer::timeout, [this] { tela.olhar(); });
        vigia->start();
    }
    void TearDown() override {
        vigia.reset();
        if (handle) {
            libExit();
            connection.reset();
            dlclose(handle);
        }
        qunsetenv("KORVO_WORK_FOLDER");
    }
    // The host's connection, its server clock ahead of the local one by the time given.
    void sincronizar(std::function<double()> relogio) {
        SessionState sessao;
        sessao.clock = std::move(relogio);
        connection = std::make_unique<Connection>(std::make_unique<EmbeddedDatabase>(path, sessao));
        ASSERT_EQ(dbSync(0, reinterpret_cast<intptr_t>(connection.get()), 0), 0) << lastError();
    }
    bool esperar(const std::function<bool()>& condicao) {
        QDeadlineTimer prazo(10000);
        while (!condicao() && !prazo.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(2);
        }
        return condicao();
    }

    QTemporaryDir dir;
    QString path;
    std::unique_ptr<Connection> connection;
    void* handle = nullptr;
    DBSyncFunction dbSync = nullptr;
    ExFProducaoAutomatizadaFunction janela = nullptr;
    LibExitFunction libExit = nullptr;
    LibLastErrorFunction lastError = nullptr;
    Tela tela;
    std::unique_ptr<QTimer> vigia;
};

TEST_F(JanelaPelaBiblioteca, ModalWindowOpensWithTheServerExactlyThreeHoursAhead) {
    sincronizar([] { return OleDate::now() + kTresHoras; });
    EXPECT_EQ(janela(0, true), 0) << lastError();
    EXPECT_EQ(tela.janelas, 1);
    EXPECT_EQ(tela.avisos, 0);
    // Destroyed once closed.
    EXPECT_TRUE(tela.janela.isNull());
}

TEST_F(JanelaPelaBiblioteca, ModalWindowGivesWayToTheWarningOneSecondPastThreeHours) {
    for (const double sinal : {1.0, -1.0}) {
        SCOPED_TRACE(sinal > 0 ? "ahead" : "behind");
        tela = {};
        sincronizar([sinal] {
            return sinal > 0 ? proximoSegundo(OleDate::now()) + kTresHoras + kUmSegundo
                             : OleDate::now() - kTresHoras - 2 * kUmSegundo;
        });
        EXPECT_EQ(janela(0, true), 2) << lastError();
        EXPECT_EQ(tela.avisos, 1);
        EXPECT_EQ(tela.textoAviso,
                  QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
        EXPECT_EQ(tela.janelas, 0);
    }
}

// Non-modal, the window shows without asking the server's clock, and frees itself once
// closed; the host's event loop runs meanwhile.
TEST_F(JanelaPelaBiblioteca, NonModalWindowSkipsTheClockAndFreesItselfWhenClosed) {
    sincronizar([] { return OleDate::now() + 5 * kTresHoras; });
    tela.fecharJanela = false;
    ASSERT_EQ(janela(0, false), 0) << lastError();
    ASSERT_TRUE(esperar([this] { return tela.janelas == 1; }));
    EXPECT_EQ(tela.avisos, 0);
    QPointer<QWidget> aberta = tela.janela;
    aberta->close();
    EXPECT_TRUE(esperar([&] { return aberta.isNull(); }));
}

TEST_F(JanelaPelaBiblioteca, LibExitClosesAWindowLeftOpen) {
    sincronizar([] { return OleDate::now(); });
    tela.fecharJanela = false;
    ASSERT_EQ(janela(0, false), 0) << lastError();
    ASSERT_TRUE(esperar([this] { return tela.janelas == 1; }));
    QPointer<QWidget> aberta = tela.janela;
    vigia.reset();
    libExit();
    EXPECT_TRUE(aberta.isNull());
}

TEST_F(JanelaPelaBiblioteca, WindowNeedsDBSyncFirst) {
    EXPECT_EQ(janela(0, true), 1);
    EXPECT_TRUE(QString::fromUtf8(lastError()).contains(QStringLiteral("DBSync")));
    EXPECT_EQ(tela.janelas, 0);
}

} // namespace
