#include "DialogsTestSupport.h"
#include "dialogs/DialogsStatements.h"
#include "dialogs/TF_ProcessarContabilizacaoInconsistencia.h"
#include "host/U_KORVO.h"
#include "platform/db/Query.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using korvo::db::Query;
using korvo::dialogs::DialogsStatements;
using korvo::dialogs::TF_ProcessarContabilizacaoInconsistencia;
using korvo::dialogs::test::DemoDatabase;
using korvo::dialogs::test::WidgetApplication;

namespace {

// A description as long as the accounting engine writes them, without a blank to break at.
QString longDescription() {
    QString text;
    for (int i = 0; text.size() < 300; ++i)
        text += QStringLiteral("Lançamento%1;").arg(i, 3, 10, QLatin1Char('0'));
    return text.left(300);
}

// The text of a PDF file as a reader extracts it, without its blanks and line breaks.
QString pdfText(const QString& file) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (tool.isEmpty()) {
        ADD_FAILURE() << "pdftotext (Debian package poppler-utils) is needed to read the report";
        return {};
    }
    QProcess process;
    process.start(tool,
                  {QStringLiteral("-enc"), QStringLiteral("UTF-8"), file, QStringLiteral("-")});
    process.waitForFinished();
    return QString::fromUtf8(process.readAllStandardOutput())
        .remove(QRegularExpression(QStringLiteral("\\s")));
}

QString withoutBlanks(QString text) {
    return text.remove(QRegularExpression(QStringLiteral("\\s")));
}

// The inconsistencies of a failed posting, as the error dialog leaves them before the report.
class Inconsistencies : public ::testing::Test {
protected:
    void fill(int rows) {
        for (int i = 0; i < rows; ++i)
            database.addPendingInconsistency(1, QStringLiteral("15/12/2026"), 1000 + i,
                                             i % 2 ? QStringLiteral("NFS") : QStringLiteral("NFE"),
                                             QStringLiteral("DOC%1").arg(i),
                                             i == 0 ? longDescription()
                                                    : QStringLiteral("Conta sem centro de custo"));
        Query(database.connection(), DialogsStatements::GravaInconsistencia).execSql();
    }

    WidgetApplication application;
    DemoDatabase database;
    QTemporaryDir output;
};

TEST_F(Inconsistencies, TheWindowListsThemWithCompanyPeriodAndTotal) {
    fill(2);
    TF_ProcessarContabilizacaoInconsistencia form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Inconsistências Contábeis"));
    EXPECT_EQ(form.DS_Inconsistencia->rowCount(), 2);
    EXPECT_EQ(form.cxGrid1Total->text(), QStringLiteral("Total:2"));
    EXPECT_EQ(form.sEmpresaContabil, korvo::host::U_KORVO::RetornaNomeEmpresa(1));
    EXPECT_EQ(form.sPeriodoContabil, QStringLiteral("15/12/2026 a 15/12/2026"));
    QStringList headers;
    for (int c = 0; c < form.DS_Inconsistencia->columnCount(); ++c)
        headers.append(form.DS_Inconsistencia->headerData(c, Qt::Horizontal).toString());
    EXPECT_EQ(headers, QStringList({QStringLiteral("Empresa"), QStringLiteral("Data"),
                                    QStringLiteral("Chave"), QStringLiteral("Espécie"),
                                    QStringLiteral("Documento"), QStringLiteral("Descrição")}));
}

TEST_F(Inconsistencies, ALongDescriptionIsCutInTheGridAndWholeInTheReport) {
    fill(1);
    TF_ProcessarContabilizacaoInconsistencia form;
    const QModelIndex description = form.DS_Inconsistencia->index(0, 5);
    EXPECT_EQ(form.DS_Inconsistencia->data(description).toString(), longDescription().left(250));

    const QString pdf = output.filePath(QStringLiteral("inconsistencias.pdf"));
    form.Relatorio.beforePrint();
    EXPECT_EQ(form.Relatorio.printToPdf(pdf), 1);
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(withoutBlanks(longDescription()))) << text.toStdString();
    for (const QString& expected :
         {QStringLiteral("RelaçãoInconsistênciasContabilização"),
          QStringLiteral("Empresa:") + withoutBlanks(form.sEmpresaContabil),
          QStringLiteral("Período:15/12/2026a15/12/2026"),
          QStringLiteral("Korvo-SistemasCorporativos-RB"), QStringLiteral("Emissão:"),
          QStringLiteral("Pag.:1")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString();
}

TEST_F(Inconsistencies, ALongListBreaksIntoPagesWithHeaderAndFooterOnEach) {
    fill(120);
    TF_ProcessarContabilizacaoInconsistencia form;
    const QString pdf = output.filePath(QStringLiteral("inconsistencias.pdf"));
    const int pages = form.Relatorio.printToPdf(pdf);
    EXPECT_GT(pages, 1);
    const QString text = pdfText(pdf);
    EXPECT_EQ(text.count(QStringLiteral("RelaçãoInconsistênciasContabilização")), pages);
    EXPECT_TRUE(text.contains(QStringLiteral("Pag.:%1").arg(pages)));
    EXPECT_TRUE(text.contains(QStringLiteral("DOC119")));
}

TEST_F(Inconsistencies, EnterInTheirGridMovesToTheNextControl) {
    fill(2);
    TF_ProcessarContabilizacaoInconsistencia form;
    auto* after = new QLineEdit(form.clientArea());
    form.clientLayout()->addWidget(after);
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.cxGrid1->setFocus();
    form.cxGrid1->setCurrentIndex(form.DS_Inconsistencia->index(0, 0));
    QTest::keyClick(form.cxGrid1, Qt::Key_Return);
    EXPECT_TRUE(after->hasFocus());
    EXPECT_EQ(form.cxGrid1->currentIndex().column(), 0);
}

} // namespace
