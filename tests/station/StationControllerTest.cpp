/*
 * Drives the station controller without a window, on a demo database created afresh for each test
 * in a temporary folder. The fixture fixes the database session's clock, attaches the connection
 * to the global data module and builds the controller on that module's database. The tests then
 * call the handlers a form would call and read the results back: line choice and start conditions,
 * the day's records, and the monitor log fed from two threads. A changed line or date is followed
 * by btnatualizarClick() before the records are read.
 */
#include "station/StationController.h"
#include "host/TDataModule_Library.h"
#include "hostdb/EmbeddedDatabase.h"
#include "platform/RecordingNotifier.h"
#include "platform/db/Query.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

using korvo::RecordingNotifier;
using korvo::db::Connection;
using korvo::db::Query;
using korvo::host::DataModule_Library;
using korvo::host::TDataModule_Library;
using korvo::hostdb::EmbeddedDatabase;
using korvo::hostdb::SessionState;
using korvo::station::StationController;

namespace {

// Whole days before the point, the time of day after it: .5 is noon, and 46371 alone is the
// production date used below.
constexpr double kNow = 46371.5; // 15/12/2026 12:00

class Controller : public ::testing::Test {
protected:
    // One application object serves the whole process. Qt keeps references to argc and argv for as
    // long as it lives, hence the statics; an instance that already exists is reused.
    static void SetUpTestSuite() {
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "test_station";
            static char* argv[] = {name, nullptr};
            new QCoreApplication(argc, argv);
        }
    }
    // Order matters: the demo file must exist before it is opened, and the data module must have
    // its connection before the controller is built on its database. The same session, with its
    // fixed clock, serves both creation and use.
    void SetUp() override {
        qputenv("ClientName", "DEMO");
        const QString path = dir.filePath(QStringLiteral("demo.db"));
        SessionState session;
        session.clock = [] { return kNow; };
        EmbeddedDatabase::createDemo(path, session);
        connection =
            std::make_unique<Connection>(std::make_unique<EmbeddedDatabase>(path, session));
        DataModule_Library = new TDataModule_Library;
        DataModule_Library->Database1.attach(connection.get());
        controller = std::make_unique<StationController>(DataModule_Library->Database1, notifier);
    }
    // The controller goes first because it was built on the data module's database. The connection
    // outlives both, as a member destroyed after this. Clearing the global pointer keeps the
    // deleted module from being reached.
    void TearDown() override {
        controller.reset();
        delete DataModule_Library;
        DataModule_Library = nullptr;
    }
    // Writes a record straight into the table, as if a cycle had left it. sysdate supplies the
    // creation date, which is what places the row on the day the tests query.
    void logRow(int id, int linha, const char* mensagem) {
        Query q(
            *connection,
            QStringLiteral("insert into korvo_pcp.producao_automatica (id_producao_automatica, "
                           "id_linha_producao, data_criacao, mensagem_erro) values (:id, :linha, "
                           "sysdate, :mensagem)"));
        q.setParam(QStringLiteral("id"), id).setParam(QStringLiteral("linha"), linha);
        q.setParam(QStringLiteral("mensagem"), QString::fromUtf8(mensagem));
        q.execSql();
    }

    // Declared first, so destroyed last: the connection lets go of the database file before the
    // folder is removed.
    QTemporaryDir dir;
    RecordingNotifier notifier;
    std::unique_ptr<Connection> connection;
    std::unique_ptr<StationController> controller;
};

TEST_F(Controller, ShowListsTheUsersLinesWithTheAllRowAndPreparesTheStation) {
    controller->FormShow();
    EXPECT_GE(controller->lineCount(), 5); // "TODAS" and the four automated demo lines
    EXPECT_TRUE(controller->selecionarLinha(0));
    EXPECT_TRUE(controller->todasLinhas());
    // The clock says 46371.5, but the production date is the bare day, without the noon half.
    EXPECT_EQ(controller->dataProducao(), 46371.0);
    EXPECT_EQ(controller->edtestacao(), QStringLiteral("DEMO"));
    EXPECT_EQ(controller->edtprogresso(), QStringLiteral("Aguardando iniciar o processo..."));
    EXPECT_TRUE(controller->inicioHabilitado());
    EXPECT_FALSE(controller->Q_Parametros().isEmpty());
    EXPECT_FALSE(controller->Q_ParametrosProducao().isEmpty());
    EXPECT_FALSE(controller->Q_ValidaTodasLinhasTorfresma().isEmpty());
    EXPECT_TRUE(controller->caption().startsWith(QStringLiteral("Produção Automática - ")));
    // the inactive, non-automated line is not offered
    EXPECT_FALSE(controller->selecionarLinha(5));
}

TEST_F(Controller, StartNeedsAWorkstationALineAndADate) {
    controller->FormShow();
    controller->setEstacao(QString());
    EXPECT_FALSE(controller->inicioHabilitado());
    controller->setEstacao(QStringLiteral("DEMO"));
    // Zero stands for no date. The workstation was restored just before, so the date alone
    // disables the start here.
    controller->setDataProducao(0);
    EXPECT_FALSE(controller->inicioHabilitado());
    controller->setDataProducao(46371);
    EXPECT_TRUE(controller->inicioHabilitado());
}

TEST_F(Controller, RecordsOfTheDayByLineOrAllLinesNewestFirst) {
    controller->FormShow();
    logRow(900001, 3, "ERROR_0002: Não leitura de peso na balança");
    logRow(900002, 2, "ERROR_0023: Não leitura de pré-etiqueta na Aplipack");
    ASSERT_TRUE(controller->selecionarLinha(3));
    controller->btnatualizarClick();
    ASSERT_EQ(controller->MainTable().recordCount(), 1);
    EXPECT_EQ(controller->MainTable().field(QStringLiteral("mensagem")).asString().left(10),
              QStringLiteral("ERROR_0002"));
    ASSERT_TRUE(controller->selecionarLinha(0));
    controller->btnatualizarClick();
    ASSERT_EQ(controller->MainTable().recordCount(), 2);
    // The current record after the refresh is the first one, so the later id has to lead.
    EXPECT_EQ(controller->MainTable().field(QStringLiteral("id_producao_automatica")).asInteger(),
              900002);
    // The day before has no rows, although all lines are still selected.
    controller->setDataProducao(46370);
    controller->btnatualizarClick();
    EXPECT_EQ(controller->MainTable().recordCount(), 0);
}

TEST_F(Controller, MonitorLinesOnlyWhileMonitoringAndInOrderFromAnyThread) {
    controller->Monitoragem(QStringLiteral("ignorada"));
    EXPECT_TRUE(controller->monitorLog().isEmpty());
    controller->setMonitorar(true);
    controller->Monitoragem(QStringLiteral("um"));
    std::thread cycle([&] {
        for (int i = 0; i < 50; ++i)
            controller->Monitoragem(QString::number(i));
    });
    cycle.join();
    // Lines sent by the other thread may arrive through this thread's event loop, so pending
    // events are run before counting: "um" plus 50 numbers makes 51, the ignored line not among
    // them.
    QCoreApplication::processEvents();
    ASSERT_EQ(controller->monitorLog().size(), 51);
    const QRegularExpression format(
        QStringLiteral(R"(^\d\d/\d\d/\d{4} \d\d:\d\d:\d\d:\d{3}: um$)"));
    EXPECT_TRUE(format.match(controller->monitorLog().first()).hasMatch())
        << controller->monitorLog().first().toStdString();
    // "um" holds index 0, so number i is expected at i + 1.
    for (int i = 0; i < 50; ++i)
        EXPECT_TRUE(
            controller->monitorLog().at(i + 1).endsWith(QStringLiteral(": ") + QString::number(i)));

    // Only the newest MonitorLines lines are kept.
    korvo::station::ParametrosEstacao parametros = controller->parametros();
    // A copy is changed and set back whole, so the other parameters keep their values.
    parametros.monitorLines = 20;
    controller->setParametros(parametros);
    for (int i = 50; i < 100; ++i)
        controller->Monitoragem(QString::number(i));
    // With a limit of 20, the numbers 50 to 99 push out all the earlier lines and their own first
    // 30, leaving 80 to 99.
    ASSERT_EQ(controller->monitorLog().size(), 20);
    EXPECT_TRUE(controller->monitorLog().first().endsWith(QStringLiteral(": 80")));
    EXPECT_TRUE(controller->monitorLog().last().endsWith(QStringLiteral(": 99")));
}

} // namespace
