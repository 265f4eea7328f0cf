#include "OdbcTestEnvironment.h"

#include "hostdb/EmbeddedDatabase.h"

#include <QFile>
#include <QFileInfo>

namespace {

void writeFile(const QString& path, const QString& text) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(text.toUtf8());
}

} // namespace

OdbcTestEnvironment& OdbcTestEnvironment::instance() {
    static OdbcTestEnvironment environment;
    return environment;
}

OdbcTestEnvironment::OdbcTestEnvironment() {
    const QString driver = QStringLiteral(KORVO_SQLITE_ODBC_DRIVER);
    if (driver.isEmpty() || !QFileInfo::exists(driver)) {
        unavailable_ =
            QStringLiteral("Debian's SQLite ODBC driver (libsqliteodbc) is not installed");
        return;
    }
    writeFile(dir_.filePath(QStringLiteral("odbcinst.ini")),
              QStringLiteral("[KorvoSQLite3]\nDescription=SQLite 3 ODBC driver\nDriver=%1\n"
                             "Setup=%1\nThreading=2\n")
                  .arg(driver));
    // unixODBC reads its files from here for the whole process, never from /etc or $HOME.
    qputenv("ODBCSYSINI", QFile::encodeName(dir_.path()));
    qputenv("ODBCINSTINI", "odbcinst.ini");
    qputenv("ODBCINI", QFile::encodeName(dir_.filePath(QStringLiteral("odbc.ini"))));
    demoPath_ = dir_.filePath(QStringLiteral("demo.db"));
    korvo::hostdb::EmbeddedDatabase::createDemo(demoPath_);
    setDemoDataSource(demoPath_);
}

QString OdbcTestEnvironment::copyOfDemo() {
    const QString path = dir_.filePath(QStringLiteral("plant-%1.db").arg(++copies_));
    QFile::copy(demoPath_, path);
    return path;
}

QString OdbcTestEnvironment::connectionString(const QString& databasePath) {
    return QStringLiteral("Driver=KorvoSQLite3;Database=%1;Timeout=10000").arg(databasePath);
}

void OdbcTestEnvironment::setDemoDataSource(const QString& databasePath) {
    writeFile(dir_.filePath(QStringLiteral("odbc.ini")),
              QStringLiteral("[KorvoDemo]\nDriver=KorvoSQLite3\nDatabase=%1\nTimeout=10000\n")
                  .arg(databasePath));
}
