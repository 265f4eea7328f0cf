#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Outcome {
    int exitCode = -1;
    QString out;
    QString err;
};

Outcome station(const QStringList& args, const QString& demoPath = {}) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!demoPath.isEmpty())
        env.insert(QStringLiteral("KORVO_DEMO_DATABASE"), demoPath);
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(KORVO_STATION_PROGRAM), args);
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

class StationProgram : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

TEST_F(StationProgram, InitDemoCreatesAndRecreatesButNeverOverwritesOtherFiles) {
    const QString db = path("plant.db");
    EXPECT_EQ(station({QStringLiteral("--init-demo"), db}).exitCode, 0);
    EXPECT_EQ(station({QStringLiteral("--init-demo"), db}).exitCode,
              0); // a demo database may be remade

    const QString notes = path("notes.txt");
    {
        QFile file(notes);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep me");
    }
    const Outcome refused = station({QStringLiteral("--init-demo"), notes});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("not a demo database")));
    QFile file(notes);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("keep me"));
}

TEST_F(StationProgram, QueryPrintsRowsOrTheNumberChangedOrTheError) {
    const QString db = path("plant.db");
    ASSERT_EQ(station({QStringLiteral("--init-demo"), db}).exitCode, 0);
    const Outcome rows = station(
        {QStringLiteral("--database"), db, QStringLiteral("--query"),
         QStringLiteral("select descricao, fornecedor_esteira_automat from "
                        "korvo_pcp.linha_producao where fornecedor_esteira_automat = 'Asuan'")});
    EXPECT_EQ(rows.exitCode, 0) << rows.err.toStdString();
    EXPECT_TRUE(rows.out.contains(QStringLiteral("FORNECEDOR_ESTEIRA_AUTOMAT")));
    EXPECT_TRUE(rows.out.contains(QStringLiteral("(1 row)")));

    const Outcome changed =
        station({QStringLiteral("--database"), db, QStringLiteral("--query"),
                 QStringLiteral("update korvo_ven.produto set descricao = descricao")});
    EXPECT_EQ(changed.exitCode, 0);
    EXPECT_TRUE(changed.out.contains(QStringLiteral("rows changed"))) << changed.out.toStdString();

    const Outcome failed = station({QStringLiteral("--database"), db, QStringLiteral("--query"),
                                    QStringLiteral("select nada from korvo_ven.produto")});
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_TRUE(failed.err.contains(QStringLiteral("select nada from korvo_ven.produto")));

    EXPECT_EQ(station({QStringLiteral("--database"), path("missing.db"), QStringLiteral("--query"),
                       QStringLiteral("select 1 from dual")})
                  .exitCode,
              1);
}

TEST_F(StationProgram, MainJobRunsTheLibraryOnTheDemoDatabase) {
    const Outcome run = station({}, path("demo.db"));
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("Lines and their equipment")));
    EXPECT_TRUE(run.out.contains(QStringLiteral("Torfresma")));
    // the session parameters were handed over and consumed
    const Outcome session = station(
        {QStringLiteral("--query"),
         QStringLiteral("select count(*) n from korvo.korvo_session where name like '*BDE*%'")},
        path("demo.db"));
    EXPECT_TRUE(session.out.contains(QStringLiteral("N\n-\n0"))) << session.out.toStdString();
    const Outcome listing = station({QStringLiteral("--list-statements")}, path("demo.db"));
    EXPECT_TRUE(
        listing.out.contains(QStringLiteral("-- RetornaNomeEmpresa (U_KORVO.RetornaNomeEmpresa)")));
    // An SQL*Plus script: every statement ends with a line holding only "/".
    EXPECT_TRUE(listing.out.endsWith(QStringLiteral("\n/\n")));
    EXPECT_TRUE(listing.out.contains(QStringLiteral("\n/\n-- RetornaNomeEmpresa (")));
}

// A password on the command line is refused without being repeated; from the environment it
// reaches the driver and is masked in the failure.
TEST_F(StationProgram, OdbcPasswordNeverShowsInArgumentsOrMessages) {
    const Outcome refused =
        station({QStringLiteral("--database"), QStringLiteral("odbc:DSN=planta;PWD=segredo123"),
                 QStringLiteral("--query"), QStringLiteral("select 1 from dual")});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("KORVO_ODBC_PASSWORD")));
    EXPECT_FALSE((refused.out + refused.err).contains(QStringLiteral("segredo123")));

    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KORVO_ODBC_PASSWORD"), QStringLiteral("segredo123"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(KORVO_STATION_PROGRAM),
                  {QStringLiteral("--database"), QStringLiteral("odbc:Driver=nenhum;UID=korvo"),
                   QStringLiteral("--query"), QStringLiteral("select 1 from dual")});
    ASSERT_TRUE(process.waitForFinished(60000));
    const QString saida =
        QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_FALSE(saida.contains(QStringLiteral("segredo123"))) << saida.toStdString();
}

// The label preview offline: the picture written, the commands it skipped named, and a clear
// refusal (exit code 2) for a file it cannot read or write or a resolution it does not know.
TEST_F(StationProgram, RenderLabelWritesThePictureOfTheFirstLabel) {
    const QString zpl = path("etiqueta.zpl");
    {
        QFile file(zpl);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("~SD20^XA^CI28^PW400^LL300^MMT^FO10,10^A0N,30,30^FDF\xC3\x8DGADO^FS"
                   "^FO10,60^BY2^BCN,80,Y,N^FD1234^FS^XZ^XA^XZ");
    }
    const QString png = path("etiqueta.png");
    const Outcome ok = station({QStringLiteral("--render-label"), zpl, QStringLiteral("--out"), png,
                                QStringLiteral("--dpi"), QStringLiteral("300")});
    EXPECT_EQ(ok.exitCode, 0) << ok.err.toStdString();
    EXPECT_TRUE(ok.out.startsWith(QStringLiteral("Comandos ignorados: ~SD ^MM\n")))
        << ok.out.toStdString();
    QFile picture(png);
    ASSERT_TRUE(picture.open(QIODevice::ReadOnly));
    const QByteArray header = picture.read(24);
    EXPECT_TRUE(header.startsWith("\x89PNG\r\n\x1a\n"));
    EXPECT_EQ(header.mid(16, 8), QByteArray::fromHex("000001900000012c")); // 400 x 300

    const Outcome missing =
        station({QStringLiteral("--render-label"), path("nada.zpl"), QStringLiteral("--out"), png});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("cannot read"))) << missing.err.toStdString();
    const Outcome unwritable = station(
        {QStringLiteral("--render-label"), zpl, QStringLiteral("--out"), path("sem/pasta.png")});
    EXPECT_EQ(unwritable.exitCode, 2);
    EXPECT_TRUE(unwritable.err.contains(QStringLiteral("cannot write")))
        << unwritable.err.toStdString();
    EXPECT_EQ(station({QStringLiteral("--render-label"), zpl, QStringLiteral("--out"), png,
                       QStringLiteral("--dpi"), QStringLiteral("250")})
                  .exitCode,
              2);
    EXPECT_EQ(station({QStringLiteral("--render-label"), zpl}).exitCode, 2);
}

} // namespace
