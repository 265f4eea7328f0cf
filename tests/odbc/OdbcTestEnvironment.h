#pragma once

#include <QString>
#include <QTemporaryDir>

// A private unixODBC configuration for the test run: an odbcinst.ini that registers Debian's
// SQLite ODBC driver as "KorvoSQLite3", an odbc.ini with the data source "KorvoDemo", and a
// demo database made once, which each test copies.
class OdbcTestEnvironment {
public:
    static OdbcTestEnvironment& instance();

    // Empty when the driver is installed; else why the ODBC tests cannot run.
    const QString& unavailable() const { return unavailable_; }
    // A fresh copy of the demo database in the test folder.
    QString copyOfDemo();
    // "Driver=KorvoSQLite3;Database=<path>;..."
    static QString connectionString(const QString& databasePath);
    // Points the data source "KorvoDemo" at databasePath.
    void setDemoDataSource(const QString& databasePath);
    QString folder() const { return dir_.path(); }

private:
    OdbcTestEnvironment();

    QTemporaryDir dir_;
    QString demoPath_;
    QString unavailable_;
    int copies_ = 0;
};
