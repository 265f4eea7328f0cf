#include "host/TDataModule_Library.h"
#include "hostdb/EmbeddedDatabase.h"
#include "platform/RecordingNotifier.h"
#include "platform/db/Backend.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using korvo::RecordingNotifier;
using korvo::Variant;
using korvo::db::Backend;
using korvo::db::ParsedSql;
using korvo::db::StatementResult;
using korvo::host::TDataModule_Library;
using korvo::hostdb::EmbeddedDatabase;

namespace {

// The embedded database, with every statement it is sent kept in order with its values.
class Gravador : public Backend {
public:
    explicit Gravador(const QString& path) : base_(path) {}
    StatementResult execute(const ParsedSql& sql, const QList<Variant>& values) override {
        enviados.append({sql.text, values});
        return base_.execute(sql, values);
    }
    QString description() const override { return base_.description(); }

    QList<QPair<QString, QList<Variant>>> enviados;

private:
    EmbeddedDatabase base_;
};

// The data module opening a connection of its own, as it does outside DBSync; the role password
// from the environment or the station's settings file.
class DataModule : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("demo.db"));
        EmbeddedDatabase::createDemo(path);
        qunsetenv("KORVO_ROLE_PASSWORD");
        qputenv("KORVO_INI", dir.filePath(QStringLiteral("korvo.ini")).toLocal8Bit());
    }
    void TearDown() override {
        qunsetenv("KORVO_ROLE_PASSWORD");
        qunsetenv("KORVO_INI");
    }
    // Opens Database1 with the parameter lines given; the statements it sent.
    QList<QPair<QString, QList<Variant>>> conectar(TDataModule_Library& modulo,
                                                   const QStringList& parametros) {
        auto gravador = std::make_unique<Gravador>(path);
        Gravador* enviados = gravador.get();
        modulo.Database1.setParams(parametros);
        modulo.Database1.open(std::move(gravador));
        return enviados->enviados;
    }

    QTemporaryDir dir;
    QString path;
};

TEST_F(DataModule, AfterConnectingTheRoleTheNlsPackageAndTheCompanyInOrder) {
    const QString nls = QStringLiteral("BEGIN KORVO.SET_NLS_PARAMETERS; END;");
    const QString empresa = QStringLiteral("BEGIN KORVO.PKG_KORVO.SET_EMPRESA(?); END;");
    struct Caso {
        const char* senha;   // null: none configured
        const char* empresa; // DEFAULT COMPANY; null: missing
        const char* setRole; // null: not sent
        double codigoEmpresa;
    } casos[] = {
        {"S3NHA29CARACTERESDOPAPELKORVO", "7",
         "SET ROLE KORVO_USER IDENTIFIED BY \"S3NHA29CARACTERESDOPAPELKORVO\"", 7},
        // Blanks, quotes, a colon and case reach Oracle as written, never as parameters.
        {"uma senha:com 'aspas'", "abc",
         "SET ROLE KORVO_USER IDENTIFIED BY \"uma senha:com 'aspas'\"", 1},
        {nullptr, nullptr, nullptr, 1},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.senha ? caso.senha : "no password");
        if (caso.senha)
            qputenv("KORVO_ROLE_PASSWORD", caso.senha);
        else
            qunsetenv("KORVO_ROLE_PASSWORD");
        TDataModule_Library modulo;
        QStringList parametros{QStringLiteral("SERVER NAME=PLANTA")};
        if (caso.empresa)
            parametros.append(QStringLiteral("DEFAULT COMPANY=") + QLatin1String(caso.empresa));
        const auto enviados = conectar(modulo, parametros);
        QStringList esperados{nls, empresa};
        if (caso.setRole)
            esperados.prepend(QString::fromUtf8(caso.setRole));
        QStringList textos;
        for (const auto& [texto, valores] : enviados)
            textos.append(texto);
        EXPECT_EQ(textos, esperados);
        ASSERT_FALSE(enviados.isEmpty());
        EXPECT_EQ(enviados.last().second, (QList<Variant>{Variant(caso.codigoEmpresa)}));
    }
}

// The role password comes from the settings file when the environment has none; one Oracle
// cannot take (it holds a double quotation mark) is refused before anything is sent, and the
// refusal does not repeat it.
TEST_F(DataModule, TheRolePasswordFromTheSettingsFileAndOneOracleCannotTake) {
    {
        QFile ini(dir.filePath(QStringLiteral("korvo.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Database]\nRolePassword=DO ARQUIVO\n");
    }
    {
        TDataModule_Library modulo;
        const auto enviados = conectar(modulo, {});
        ASSERT_FALSE(enviados.isEmpty());
        EXPECT_EQ(enviados.first().first,
                  QStringLiteral("SET ROLE KORVO_USER IDENTIFIED BY \"DO ARQUIVO\""));
    }
    qputenv("KORVO_ROLE_PASSWORD", "meia\"aspa");
    TDataModule_Library modulo;
    auto gravador = std::make_unique<Gravador>(path);
    Gravador* enviados = gravador.get();
    try {
        modulo.Database1.open(std::move(gravador));
        FAIL() << "a password with a double quotation mark was sent";
    } catch (const korvo::db::DatabaseError& e) {
        const QString mensagem = QString::fromUtf8(e.what());
        EXPECT_TRUE(mensagem.contains(QStringLiteral("double quotation mark"))) << e.what();
        EXPECT_FALSE(mensagem.contains(QStringLiteral("meia"))) << e.what();
    }
    EXPECT_TRUE(enviados->enviados.isEmpty());
}

// On a server that enforces the role's privileges, a missing role password is told to the
// operator once; with a password, or on a database without roles, nothing is said.
TEST_F(DataModule, AMissingRolePasswordIsToldOnceWhereTheServerNeedsTheRole) {
    TDataModule_Library modulo;
    RecordingNotifier operador;
    modulo.warnIfNoRolePassword(false, operador);
    EXPECT_TRUE(operador.calls().isEmpty());
    qputenv("KORVO_ROLE_PASSWORD", "SENHA");
    modulo.warnIfNoRolePassword(true, operador);
    EXPECT_TRUE(operador.calls().isEmpty());
    qunsetenv("KORVO_ROLE_PASSWORD");
    modulo.warnIfNoRolePassword(true, operador);
    modulo.warnIfNoRolePassword(true, operador);
    const QList<RecordingNotifier::Call> avisos = operador.calls();
    ASSERT_EQ(avisos.size(), 1);
    const RecordingNotifier::Call& aviso = avisos.first();
    EXPECT_TRUE(aviso.text.startsWith(QStringLiteral("ATENÇÃO!")));
    EXPECT_TRUE(aviso.text.contains(QStringLiteral("KORVO_ROLE_PASSWORD")));
    EXPECT_EQ(aviso.caption, korvo::OperatorNotifier::kWarningCaption);
    EXPECT_EQ(aviso.icon, korvo::OperatorNotifier::Icon::Warning);

    korvo::db::Connection embutida(std::make_unique<EmbeddedDatabase>(path));
    EXPECT_FALSE(TDataModule_Library::serverNeedsRole(embutida));
}

// The grid's translation file beside the program: its first section replaces the built-in
// texts. The program runs again from a copy beside such a file, as a plant installs it.
TEST(GridTranslation, LoadedFromBesideTheProgram) {
    if (qEnvironmentVariableIsSet("KORVO_TESTE_TRADUCAO")) {
        TDataModule_Library modulo;
        EXPECT_TRUE(modulo.cxLocalizer.active());
        EXPECT_EQ(modulo.cxLocalizer.text(QStringLiteral("scxGridNoDataInfoText")),
                  QStringLiteral("<Nenhum dado para exibir>"));
        EXPECT_EQ(modulo.cxLocalizer.text(QStringLiteral("scxDateEditToday")),
                  QStringLiteral("Today"));
        return;
    }
    const QFileInfo programa(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget());
    if (!QFileInfo::exists(
            programa.absoluteDir().filePath(QStringLiteral("traducaodevexpress.ini")))) {
        EXPECT_FALSE(TDataModule_Library().cxLocalizer.active());
    }
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString copia = pasta.filePath(QStringLiteral("programa"));
    ASSERT_TRUE(QFile::copy(programa.absoluteFilePath(), copia));
    QFile ini(pasta.filePath(QStringLiteral("traducaodevexpress.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("; textos da grade\n[Portugues]\nscxGridNoDataInfoText=<Nenhum dado para exibir>\n"
              "[English]\nscxGridNoDataInfoText=<No data>\n");
    ini.close();
    QProcess instalado;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QStringLiteral("KORVO_TESTE_TRADUCAO"), QStringLiteral("1"));
    instalado.setProcessEnvironment(ambiente);
    instalado.start(copia, {QStringLiteral("--gtest_filter=GridTranslation.*")});
    ASSERT_TRUE(instalado.waitForFinished(60000));
    EXPECT_EQ(instalado.exitCode(), 0) << instalado.readAllStandardOutput().toStdString();
}

} // namespace
