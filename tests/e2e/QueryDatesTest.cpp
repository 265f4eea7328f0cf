/*
 * Runs the station program as a child process and checks how it prints date expressions. The test
 * creates a demo database in a temporary folder, gives one row a known date, then runs a separate
 * query process for each select. Each output is cut into lines and then into the cells of its
 * first row. Clock values are checked by shape, fixed dates by exact text.
 */
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The lines korvo-station --query prints for a statement: header, rule, rows, count.
QStringList consultar(const QString& banco, const QString& sql) {
    QProcess programa;
    // The arguments go as a list with no shell between, so the quotes and spaces in the SQL arrive
    // intact.
    programa.start(QStringLiteral(KORVO_STATION_PROGRAM),
                   {QStringLiteral("--database"), banco, QStringLiteral("--query"), sql});
    // EXPECT rather than ASSERT, since a fatal assertion can only be used in a function returning
    // void.
    EXPECT_TRUE(programa.waitForFinished(60000));
    EXPECT_EQ(programa.exitCode(), 0) << programa.readAllStandardError().toStdString();
    return QString::fromUtf8(programa.readAllStandardOutput()).split(QLatin1Char('\n'));
}

// The cells of the first row.
QStringList primeiraLinha(const QStringList& linhas) {
    // Index 2 is the first row, after header and rule; shorter output gives an empty list, which
    // the callers' size checks catch.
    if (linhas.size() < 3)
        return {};
    QStringList celulas = linhas.at(2).split(QStringLiteral(" | "));
    for (QString& c : celulas)
        c = c.trimmed();
    return celulas;
}

// A date that comes from an expression prints as Oracle's DD/MM/YYYY HH24:MI:SS, like a column
// declared DATE; a number stays a number.
TEST(QueryDates, DateResultsOfExpressionsPrintAsDates) {
    QTemporaryDir dir;
    const QString banco = dir.filePath(QStringLiteral("plant.db"));
    QProcess criar;
    criar.start(QStringLiteral(KORVO_STATION_PROGRAM), {QStringLiteral("--init-demo"), banco});
    ASSERT_TRUE(criar.waitForFinished(60000));
    // The table cases below that read data_programacao depend on this date.
    consultar(banco,
              QStringLiteral("update korvo_pcp.tabela_pcp set data_programacao = "
                             "to_date('10/12/2026', 'DD/MM/YYYY') where id_tabela_pcp = 9000"));

    const QRegularExpression agora(QStringLiteral(R"(^\d\d/\d\d/\d{4} \d\d:\d\d:\d\d$)"));
    const QStringList relogio = primeiraLinha(
        consultar(banco, QStringLiteral("select sysdate, sysdate + 1 amanha, trunc(sysdate) hoje, "
                                        "add_months(sysdate, 1) mes from dual")));
    // Stops the test here if cells are missing, as at(2) below needs them.
    ASSERT_EQ(relogio.size(), 4);
    for (const QString& celula : relogio)
        EXPECT_TRUE(agora.match(celula).hasMatch()) << celula.toStdString();
    EXPECT_TRUE(relogio.at(2).endsWith(QStringLiteral(" 00:00:00")));

    // Subtracting 1.5 takes off 36 hours, so 15/12 13:45:10 becomes 14/12 01:45:10. Date minus
    // date gives days: 10/12 less 01/12 prints 9.
    const struct {
        const char* expressao;
        const char* impresso;
    } casos[] = {
        {"to_date('15/12/2026 13:45:10', 'DD/MM/YYYY HH24:MI:SS')", "15/12/2026 13:45:10"},
        {"to_date('15/12/2026 13:45:10', 'DD/MM/YYYY HH24:MI:SS') - 1.5", "14/12/2026 01:45:10"},
        {"(1 + to_date('15/12/2026', 'DD/MM/YYYY')) d", "16/12/2026 00:00:00"},
        {"data_programacao", "10/12/2026 00:00:00"},
        {"t.data_programacao + 1 amanha", "11/12/2026 00:00:00"},
        {"trunc(data_programacao, 'MM')", "01/12/2026 00:00:00"},
        {"add_months(t.data_programacao, 2)", "10/02/2027 00:00:00"},
        {"nvl(data_programacao, sysdate)", "10/12/2026 00:00:00"},
        {"data_programacao - to_date('01/12/2026', 'DD/MM/YYYY') dias", "9"},
        {"prioridade + 1", "10"},
        {"to_char(data_programacao, 'DD/MM') dia", "10/12"},
    };
    for (const auto& caso : casos) {
        const QStringList celulas = primeiraLinha(consultar(
            banco,
            QStringLiteral("select %1 from korvo_pcp.tabela_pcp t where id_tabela_pcp = 9000")
                .arg(QLatin1String(caso.expressao))));
        ASSERT_EQ(celulas.size(), 1) << caso.expressao;
        EXPECT_EQ(celulas.first(), QLatin1String(caso.impresso)) << caso.expressao;
    }
}

} // namespace
