#include "dialogs/TF_Erro.h"
#include "DialogsTestSupport.h"
#include "dialogs/ApplicationExceptions.h"
#include "dialogs/SilentAbort.h"
#include "dialogs/TF_ProcessarContabilizacaoInconsistencia.h"
#include "host/TDataModule_Library.h"
#include "platform/Error.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using korvo::Error;
using korvo::dialogs::ApplicationExceptions;
using korvo::dialogs::SilentAbort;
using korvo::dialogs::TF_Erro;
using korvo::dialogs::TF_ProcessarContabilizacaoInconsistencia;
using korvo::dialogs::test::DemoDatabase;
using korvo::dialogs::test::ModalWatcher;
using korvo::dialogs::test::WidgetApplication;

namespace {

const QString kAccountingFailure = QStringLiteral(
    "ORA-20500: Falha na contabilização CTB_ONLINE: conta 3.1.01 sem centro de custo");

class ErrorDialog : public ::testing::Test {
protected:
    // Handles the exception as the application would, noting what each window showed.
    void translate(const QString& message) {
        ModalWatcher watcher([this](QWidget& modal) {
            if (auto* erro = qobject_cast<TF_Erro*>(&modal)) {
                shown.append(erro->Memo1->toPlainText());
                erro->Copiarinformaestcnicas1->trigger();
                erro->SpeedButton1->click();
            } else if (auto* report =
                           qobject_cast<TF_ProcessarContabilizacaoInconsistencia*>(&modal)) {
                reportRows.append(report->DS_Inconsistencia->rowCount());
            }
        });
        dialog.Translate(nullptr, Error(message));
        windows = watcher.seen();
    }

    WidgetApplication application;
    DemoDatabase database;
    TF_Erro dialog;
    QStringList shown;
    QList<int> reportRows;
    int windows = 0;
};

TEST_F(ErrorDialog, ShowsThePlantsWordingAndCopiesItBeforeTheRawMessage) {
    const QString raw =
        QStringLiteral("ORA-20001: Lote de separação encerrado\nORA-06512: at line 3");
    translate(raw);
    EXPECT_EQ(shown, QStringList({QStringLiteral("Lote de separação encerrado")}));
    EXPECT_EQ(dialog.sMensagemTecnica, raw);
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("****** Mensagem Exibida ******\nLote de separação encerrado\n\n"
                             "****** Mensagem Técnica ******\n") +
                  raw + QLatin1Char('\n'));
}

TEST_F(ErrorDialog, ShowsTheRawMessageWhenTheTranslationFails) {
    korvo::host::DataModule_Library->Database1.detach();
    translate(QStringLiteral("Porta COM3 ocupada"));
    EXPECT_EQ(shown, QStringList({QStringLiteral("Porta COM3 ocupada")}));
}

TEST_F(ErrorDialog, AnAccountingFailureOpensTheInconsistenciesInsteadAndEmptiesTheTable) {
    database.addPendingInconsistency(1, QStringLiteral("15/12/2026"), 881, QStringLiteral("NFE"),
                                     QStringLiteral("000123"), QStringLiteral("Conta sem centro"));
    database.addPendingInconsistency(1, QStringLiteral("14/12/2026"), 882, QStringLiteral("NFS"),
                                     QStringLiteral("000124"), QStringLiteral("Histórico ausente"));
    translate(kAccountingFailure);
    EXPECT_TRUE(shown.isEmpty()); // not the error dialog
    EXPECT_EQ(reportRows, QList<int>({2}));
    EXPECT_EQ(database.count(
                  QStringLiteral("select count(*) from korvo_fis.inconsistencia_contabilizacao")),
              0);
    EXPECT_EQ(database.count(
                  QStringLiteral("select count(*) from korvo_fis.inconsistencia_contab_pendente")),
              0);
}

TEST_F(ErrorDialog, AnAccountingFailureWithoutInconsistenciesShowsNothing) {
    translate(kAccountingFailure);
    EXPECT_EQ(windows, 0);
    EXPECT_EQ(database.count(
                  QStringLiteral("select count(*) from korvo_fis.inconsistencia_contabilizacao")),
              0);
}

TEST_F(ErrorDialog, AFailingInconsistencyBlockLeavesTheHandlerWithThatError) {
    korvo::db::Query(database.connection(),
                     QStringLiteral("drop table korvo_fis__inconsistencia_contab_pendente"))
        .execSql();
    EXPECT_THROW(dialog.Translate(nullptr, Error(kAccountingFailure)), korvo::db::DatabaseError);
}

TEST_F(ErrorDialog, AsTheApplicationsHandlerItShowsNothingForASilentAbort) {
    ApplicationExceptions::setHandler(
        [this](QObject* sender, const std::exception& e) { dialog.Translate(sender, e); });
    ModalWatcher watcher([](QWidget& modal) { modal.close(); });
    ApplicationExceptions::guard(nullptr, [] { throw SilentAbort(); });
    EXPECT_EQ(watcher.seen(), 0);
    ApplicationExceptions::guard(nullptr, [] { throw Error(QStringLiteral("ORA-20002: Sem OP")); });
    EXPECT_EQ(watcher.seen(), 1);
    ApplicationExceptions::clearHandler();
}

TEST_F(ErrorDialog, EnterClosesTheDialog) {
    ModalWatcher watcher([](QWidget& modal) {
        ASSERT_TRUE(QTest::qWaitForWindowActive(&modal)); // shortcuts work in the active window
        QTest::keyClick(&modal, Qt::Key_Return);
        EXPECT_FALSE(modal.isVisible());
    });
    dialog.Translate(nullptr, Error(QStringLiteral("x")));
    EXPECT_EQ(watcher.seen(), 1);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

} // namespace
