#include "plugin/ProducaoExports.h"

#include <QFile>
#include <QMap>

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

// The statements of a listing by their comment line ("-- name (where used)"), each with its
// text. The order in which the libraries register their statements differs between builds; the
// golden file keeps them sorted by name.
QMap<QString, QString> porNome(const QString& listagem) {
    QMap<QString, QString> instrucoes;
    for (const QString& bloco : listagem.split(QStringLiteral("\n/\n"), Qt::SkipEmptyParts)) {
        const qsizetype fim = bloco.indexOf(QLatin1Char('\n'));
        instrucoes.insert(bloco.left(fim), bloco.mid(fim + 1));
    }
    return instrucoes;
}

QString listagemOrdenada(const QMap<QString, QString>& instrucoes) {
    QString texto;
    for (auto it = instrucoes.cbegin(); it != instrucoes.cend(); ++it)
        texto += it.key() + QLatin1Char('\n') + it.value() + QStringLiteral("\n/\n");
    return texto;
}

// Every fixed statement the station sends, as `korvo-station --list-statements` prints it, is
// kept in tests/host/golden/statements.sql: a statement's text cannot change without the change
// showing there, to be reviewed. KORVO_UPDATE_GOLDEN=1 writes the file anew.
TEST(StatementListing, EveryFixedStatementAsTheGoldenListing) {
    void* biblioteca = dlopen(KORVO_PRODUCAO_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(biblioteca, nullptr) << dlerror();
    auto catalogo =
        reinterpret_cast<LibStatementCatalogFunction>(dlsym(biblioteca, "LibStatementCatalog"));
    auto libExit = reinterpret_cast<LibExitFunction>(dlsym(biblioteca, "LibExit"));
    ASSERT_TRUE(catalogo && libExit);
    const QMap<QString, QString> obtidas = porNome(QString::fromUtf8(catalogo()));
    libExit();
    dlclose(biblioteca);
    ASSERT_FALSE(obtidas.isEmpty());

    QFile golden(QStringLiteral(KORVO_STATEMENTS_GOLDEN));
    if (qEnvironmentVariableIntValue("KORVO_UPDATE_GOLDEN") == 1) {
        ASSERT_TRUE(golden.open(QIODevice::WriteOnly));
        golden.write(listagemOrdenada(obtidas).toUtf8());
        golden.close();
    }
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << KORVO_STATEMENTS_GOLDEN;
    const QMap<QString, QString> guardadas = porNome(QString::fromUtf8(golden.readAll()));
    for (auto it = obtidas.cbegin(); it != obtidas.cend(); ++it) {
        ASSERT_TRUE(guardadas.contains(it.key()))
            << it.key().toStdString() << " is not in the golden listing";
        EXPECT_EQ(it.value().toStdString(), guardadas.value(it.key()).toStdString())
            << it.key().toStdString();
    }
    for (auto it = guardadas.cbegin(); it != guardadas.cend(); ++it)
        EXPECT_TRUE(obtidas.contains(it.key())) << it.key().toStdString() << " is no longer sent";
}

} // namespace
