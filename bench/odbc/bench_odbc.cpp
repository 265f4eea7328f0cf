// Median round trip of the host's helper statements through the data-access layer: over ODBC
// (Debian's SQLite driver, the extension loaded) against the embedded backend, on copies of the
// same demo database. Prints the figures and the ratio; asserts nothing.

#include "host/HostStatements.h"
#include "hostdb/EmbeddedDatabase.h"
#include "odbc/OdbcBackend.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace korvo;

namespace {

constexpr int kWarmUp = 50;
constexpr int kRuns = 1000;

struct Helper {
    const char* name;
    QString sql;
    std::function<void(db::Query&, int)> setParams;
};

double medianMicros(db::Connection& connection, const Helper& helper) {
    db::Query q(connection, helper.sql);
    const bool isSelect =
        helper.sql.trimmed().startsWith(QLatin1String("select"), Qt::CaseInsensitive);
    std::vector<double> times;
    times.reserve(kRuns);
    for (int i = 0; i < kWarmUp + kRuns; ++i) {
        if (helper.setParams)
            helper.setParams(q, i);
        QElapsedTimer timer;
        timer.start();
        if (isSelect)
            q.open();
        else
            q.execSql();
        const double micros = double(timer.nsecsElapsed()) / 1000.0;
        if (i >= kWarmUp)
            times.push_back(micros);
    }
    std::nth_element(times.begin(), times.begin() + kRuns / 2, times.end());
    return times[kRuns / 2];
}

void writeOdbcInst(const QTemporaryDir& dir, const QString& driver) {
    QFile file(dir.filePath(QStringLiteral("odbcinst.ini")));
    if (file.open(QIODevice::WriteOnly))
        file.write(QStringLiteral("[KorvoSQLite3]\nDriver=%1\n").arg(driver).toUtf8());
    qputenv("ODBCSYSINI", QFile::encodeName(dir.path()));
    qputenv("ODBCINSTINI", "odbcinst.ini");
}

} // namespace

int main() {
    const QString driver = QStringLiteral(KORVO_SQLITE_ODBC_DRIVER);
    if (driver.isEmpty() || !QFile::exists(driver)) {
        std::printf("Debian's SQLite ODBC driver (libsqliteodbc) is not installed\n");
        return 1;
    }
    QTemporaryDir dir;
    writeOdbcInst(dir, driver);
    const QString demo = dir.filePath(QStringLiteral("demo.db"));
    hostdb::EmbeddedDatabase::createDemo(demo);
    const QString odbcCopy = dir.filePath(QStringLiteral("odbc.db"));
    QFile::copy(demo, odbcCopy);

    db::Connection embedded(std::make_unique<hostdb::EmbeddedDatabase>(demo));
    db::Connection odbc(std::make_unique<odbc::OdbcBackend>(
        QStringLiteral("Driver=KorvoSQLite3;Database=%1;Timeout=10000").arg(odbcCopy)));

    using host::HostStatements;
    const std::vector<Helper> helpers = {
        {"RetornaEmpresa", HostStatements::RetornaEmpresa, {}},
        {"RetornaUsuario", HostStatements::RetornaUsuario, {}},
        {"DataHoraServidor", HostStatements::DataHoraServidor, {}},
        {"RetornaNomeEmpresa", HostStatements::RetornaNomeEmpresa,
         [](db::Query& q, int) { q.setParam(QStringLiteral("empresa"), 1); }},
        {"ProximoSequencial",
         QStringLiteral("SELECT korvo_pcp.sq_numero_caixa.NEXTVAL SEQUENCIAL FROM DUAL"),
         {}},
        {"InsereClausulaIn (numbers)", HostStatements::InsereClausulaInNumero,
         [](db::Query& q, int i) {
             q.setParam(QStringLiteral("CHAVE"), 1).setParam(QStringLiteral("DADOS"), i);
         }},
        {"LimpaClausulaIn", HostStatements::LimpaClausulaIn,
         [](db::Query& q, int) { q.setParam(QStringLiteral("Chave"), 2); }},
    };

    std::printf("median round trip per statement, %d runs after %d warm-up\n", kRuns, kWarmUp);
    std::printf("%-28s %14s %14s %8s\n", "helper", "embedded (us)", "ODBC (us)", "ratio");
    std::vector<double> ratios;
    for (const Helper& h : helpers) {
        const double e = medianMicros(embedded, h);
        const double o = medianMicros(odbc, h);
        ratios.push_back(o / e);
        std::printf("%-28s %14.1f %14.1f %8.2f\n", h.name, e, o, o / e);
    }
    std::nth_element(ratios.begin(), ratios.begin() + qsizetype(ratios.size()) / 2, ratios.end());
    std::printf("median ratio ODBC / embedded: %.2f\n", ratios[ratios.size() / 2]);
    return 0;
}
