// korvo-station: the host program. It opens the plant database (the embedded demo database
// unless told otherwise), opens the station window through the station library as the
// enterprise system would (or runs the station headless), and serves the technician's look
// into the database.

#include "DateResults.h"
#include "DemoSummary.h"
#include "HostSession.h"
#include "LabelRender.h"
#include "TablePrinter.h"
#include "hostdb/EmbeddedDatabase.h"
#include "odbc/OdbcBackend.h"
#include "odbc/OdbcConnectionString.h"
#include "platform/Error.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseError.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QTextStream>

#include <memory>

namespace {

constexpr int kExitUsage = 2;
constexpr int kClockWarning = 2; // Ex_F_ProducaoAutomatizada: the warning instead of the window

QTextStream& out() {
    static QTextStream stream(stdout);
    return stream;
}

QTextStream& err() {
    static QTextStream stream(stderr);
    return stream;
}

int initDemo(const QString& path) {
    if (QFileInfo::exists(path) && !korvo::hostdb::EmbeddedDatabase::isDemoDatabase(path)) {
        err() << "korvo-station: " << path
              << " exists and is not a demo database; it is left untouched.\n";
        return kExitUsage;
    }
    korvo::hostdb::EmbeddedDatabase::createDemo(path);
    out() << "Demo database created at " << path << "\n";
    return 0;
}

const QString kOdbcPrefix = QStringLiteral("odbc:");

// What the session rows name as the server: the file, or the ODBC connection string without
// its password.
QString databasePath(const QCommandLineParser& args) {
    const QString path = args.value(QStringLiteral("database"));
    if (path.startsWith(kOdbcPrefix))
        return korvo::odbc::OdbcConnectionString::masked(path.mid(kOdbcPrefix.size()));
    return path.isEmpty() ? korvo::hostdb::EmbeddedDatabase::defaultDemoPath() : path;
}

// The database named by --database; the demo database (created or refreshed when needed) by
// default.
std::unique_ptr<korvo::db::Connection> openDatabase(const QCommandLineParser& args) {
    QString path = args.value(QStringLiteral("database"));
    // The plant's database through its ODBC data source; the password comes from the data
    // source, KORVO_ODBC_PASSWORD or KORVO_ODBC_PASSWORD_FILE, never from the arguments.
    if (path.startsWith(kOdbcPrefix)) {
        const QString given = path.mid(kOdbcPrefix.size());
        if (!korvo::odbc::OdbcConnectionString::value(given, QStringLiteral("PWD")).isEmpty() ||
            !korvo::odbc::OdbcConnectionString::value(given, QStringLiteral("Password")).isEmpty())
            throw korvo::Error(QStringLiteral(
                "A password does not belong on the command line, where every user of the "
                "machine can read it: put it in the ODBC data source, in KORVO_ODBC_PASSWORD or "
                "in a file named by KORVO_ODBC_PASSWORD_FILE"));
        const QString connectionString =
            korvo::odbc::OdbcConnectionString::withStationPassword(path.mid(kOdbcPrefix.size()));
        return std::make_unique<korvo::db::Connection>(
            std::make_unique<korvo::odbc::OdbcBackend>(connectionString));
    }
    if (path.isEmpty()) {
        path = korvo::hostdb::EmbeddedDatabase::defaultDemoPath();
        if (!korvo::hostdb::EmbeddedDatabase::isCurrentDemo(path)) {
            if (QFileInfo::exists(path) && !korvo::hostdb::EmbeddedDatabase::isDemoDatabase(path))
                throw korvo::db::DatabaseError(
                    QStringLiteral("%1 is not a demo database").arg(path));
            korvo::hostdb::EmbeddedDatabase::createDemo(path);
        }
    } else if (!QFileInfo::exists(path)) {
        throw korvo::db::DatabaseError(QStringLiteral("Database %1 does not exist").arg(path));
    }
    return std::make_unique<korvo::db::Connection>(
        std::make_unique<korvo::hostdb::EmbeddedDatabase>(path));
}

int runQuery(korvo::db::Connection& connection, const QString& sql) {
    const korvo::db::StatementResult result = connection.run(sql, {});
    if (result.columns.isEmpty())
        out() << result.rowsAffected << (result.rowsAffected == 1 ? " row" : " rows")
              << " changed\n";
    else
        TablePrinter::print(out(), result, DateResults::find(connection, sql, result));
    return 0;
}

// A screen to show the station window on: a window system, or a platform plug-in chosen that
// is not one of Qt's headless ones.
bool displayPresent() {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.startsWith("offscreen") || platform.startsWith("minimal"))
        return false;
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    return true;
#else
    return !platform.isEmpty() || !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
#endif
}

// The station window, modal unless --no-modal, optionally on a line given and started.
int runWindow(HostSession& host, const QCommandLineParser& args) {
    if (args.isSet(QStringLiteral("line"))) {
        bool ok = false;
        const double line = args.value(QStringLiteral("line")).toDouble(&ok);
        if (!ok) {
            err() << "korvo-station: --line takes a line id\n";
            return kExitUsage;
        }
        host.presetStation(line, args.isSet(QStringLiteral("start")));
    } else if (args.isSet(QStringLiteral("start"))) {
        err() << "korvo-station: --start needs --line <id>\n";
        return kExitUsage;
    }
    out().flush();
    const int result = host.runWindow(!args.isSet(QStringLiteral("no-modal")));
    if (result == kClockWarning) {
        err() << "korvo-station: the database server's clock is more than three hours from "
                 "this computer's; the station window was not opened\n";
        return 1;
    }
    return 0;
}

// The host's part: session parameters, the library bound to the connection, the main job,
// the library released.
int runStation(korvo::db::Connection& connection, const QCommandLineParser& args) {
    HostSession host(connection);
    HostSession::Options options;
    options.serverName = databasePath(args);
    options.userName = QStringLiteral("KORVO");
    options.language = args.value(QStringLiteral("language")).toInt();
    host.writeSessionParameters(options);
    host.start();
    if (args.isSet(QStringLiteral("headless"))) {
        bool ok = false;
        const double line = args.value(QStringLiteral("line")).toDouble(&ok);
        const int stopAfter = args.value(QStringLiteral("stop-after")).toInt();
        if (!ok) {
            host.finish();
            err() << "korvo-station: --headless needs --line <id>\n";
            return kExitUsage;
        }
        out().flush();
        const int result = host.runHeadless(line, stopAfter, args.isSet(QStringLiteral("restart")));
        host.finish();
        return result;
    }
    const bool window = args.isSet(QStringLiteral("gui")) ||
                        (!args.isSet(QStringLiteral("summary")) && displayPresent());
    if (window) {
        const int result = runWindow(host, args);
        host.finish();
        return result;
    }
    DemoSummary::print(out(), connection);
    host.finish();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // No application object here: the station library makes its own, as under the
    // enterprise system.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    QCommandLineParser args;
    args.setApplicationDescription(QStringLiteral("KORVO automated production station"));
    args.addHelpOption();
    args.addOption({QStringLiteral("init-demo"),
                    QStringLiteral("Create a fresh demo database at <path>."),
                    QStringLiteral("path")});
    args.addOption(
        {QStringLiteral("database"),
         QStringLiteral("Database file (default: the demo database), or odbc:<connection string>."),
         QStringLiteral("path")});
    args.addOption({QStringLiteral("query"),
                    QStringLiteral("Run one Oracle SQL statement and print its rows."),
                    QStringLiteral("sql")});
    args.addOption({QStringLiteral("list-statements"),
                    QStringLiteral("List every fixed statement the station sends.")});
    args.addOption({QStringLiteral("language"),
                    QStringLiteral("Screen language: 1 Portuguese, 2 Spanish, 3 English."),
                    QStringLiteral("n"), QStringLiteral("1")});
    args.addOption(
        {QStringLiteral("headless"),
         QStringLiteral("Run the station of --line without a window; Ctrl+C stops it.")});
    args.addOption({QStringLiteral("line"),
                    QStringLiteral("Production line the headless station runs, or the station "
                                   "window opens on."),
                    QStringLiteral("id")});
    args.addOption({QStringLiteral("stop-after"),
                    QStringLiteral("Stop the headless station after <n> boxes."),
                    QStringLiteral("n"), QStringLiteral("0")});
    args.addOption({QStringLiteral("restart"),
                    QStringLiteral("Start a new cycle when one ends by an error.")});
    args.addOption({QStringLiteral("gui"),
                    QStringLiteral("Open the station window (the default when there is a "
                                   "display).")});
    args.addOption({QStringLiteral("no-modal"),
                    QStringLiteral("Open the station window non-modally and run the event loop "
                                   "until it is closed.")});
    args.addOption({QStringLiteral("start"),
                    QStringLiteral("Start the station window's --line as soon as it shows.")});
    args.addOption({QStringLiteral("summary"),
                    QStringLiteral("Print what the database holds instead of opening the window "
                                   "(the default without a display).")});
    args.addOption({QStringLiteral("render-label"),
                    QStringLiteral("Draw the first label of a ZPL file to the PNG of --out."),
                    QStringLiteral("file")});
    args.addOption({QStringLiteral("out"), QStringLiteral("Picture that --render-label writes."),
                    QStringLiteral("png")});
    args.addOption({QStringLiteral("dpi"),
                    QStringLiteral("Printer resolution of --render-label: 203, 300 or 600."),
                    QStringLiteral("n"), QStringLiteral("203")});
    if (!args.parse(arguments)) {
        err() << "korvo-station: " << args.errorText() << "\n";
        return kExitUsage;
    }
    if (args.isSet(QStringLiteral("help"))) {
        out() << args.helpText();
        return 0;
    }
    const QString language = args.value(QStringLiteral("language"));
    if (language != QLatin1String("1") && language != QLatin1String("2") &&
        language != QLatin1String("3")) {
        err() << "korvo-station: --language takes 1, 2 or 3\n";
        return kExitUsage;
    }
    if (args.isSet(QStringLiteral("render-label")))
        return LabelRender::run(args.value(QStringLiteral("render-label")),
                                args.value(QStringLiteral("out")),
                                args.value(QStringLiteral("dpi")), out(), err());
    try {
        if (args.isSet(QStringLiteral("init-demo")))
            return initDemo(args.value(QStringLiteral("init-demo")));
        auto connection = openDatabase(args);
        if (args.isSet(QStringLiteral("list-statements"))) {
            out() << HostSession(*connection).statementCatalog();
            return 0;
        }
        if (args.isSet(QStringLiteral("query")))
            return runQuery(*connection, args.value(QStringLiteral("query")));
        return runStation(*connection, args);
    } catch (const korvo::Error& e) {
        out().flush();
        err() << "korvo-station: " << QString::fromUtf8(e.what()) << "\n";
        return 1;
    }
}
