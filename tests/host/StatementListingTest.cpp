#include "plugin/ProducaoExports.h"

#include <QFile>

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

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
    const QByteArray listagem(catalogo());
    libExit();
    dlclose(biblioteca);

    QFile golden(QStringLiteral(KORVO_STATEMENTS_GOLDEN));
    if (qEnvironmentVariableIntValue("KORVO_UPDATE_GOLDEN") == 1) {
        ASSERT_TRUE(golden.open(QIODevice::WriteOnly));
        golden.write(listagem);
        golden.close();
    }
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << KORVO_STATEMENTS_GOLDEN;
    const QByteArray esperada = golden.readAll();
    // Statement by statement (each ends with a line holding only "/"), to show which changed.
    const QStringList obtidos = QString::fromUtf8(listagem).split(QStringLiteral("\n/\n"));
    const QStringList guardados = QString::fromUtf8(esperada).split(QStringLiteral("\n/\n"));
    for (qsizetype i = 0; i < std::min(obtidos.size(), guardados.size()); ++i)
        ASSERT_EQ(obtidos.at(i).toStdString(), guardados.at(i).toStdString())
            << "statement " << i + 1 << " differs from the golden listing";
    EXPECT_EQ(obtidos.size(), guardados.size());
}

} // namespace
