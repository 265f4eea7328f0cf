/*
 * Runs an OPC UA server script as a child node process and follows it through its log file.
 * start() checks what is needed, then launch() starts the process and awaitListening() polls the
 * log until the line for the chosen port appears, the process ends or a stop is raised. The log
 * and the server's PKI folder live in the object's temporary folder. port_ holds the port of the
 * latest attempt, which the URL, the readiness check and the error text share. After a successful
 * start, runUntilStopped() watches the process, and stop() or the destructor ends it.
 */
#include "SimulatedPlc.h"

#include "ReadyFile.h"
#include "SimLog.h"
#include "SimOutput.h"
#include "StopFlag.h"
#include "platform/Error.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTcpServer>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace korvo::sim {

namespace {

constexpr int kLogTailChars = 2000;

// A configured folder is taken as it is; otherwise XDG_CACHE_HOME comes before ~/.cache.
// checkedNode() and launch() both ask here, so the folder that was checked is the one node gets in
// NODE_PATH.
QString nodeModules() {
    const QString configured = qEnvironmentVariable("KORVO_OPCUA_NODE_MODULES");
    if (!configured.isEmpty())
        return configured;
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (cache.isEmpty())
        cache = QDir::homePath() + QStringLiteral("/.cache");
    return cache + QStringLiteral("/korvo/opcua-server/node_modules");
}

// The script's own default port is 4840; a free one is asked of the system and handed over.
int freePort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        throw Error(QStringLiteral("no free port on 127.0.0.1: %1").arg(probe.errorString()));
    // Listening on port 0 let the system choose. The probe closes as it leaves scope, because node
    // could not bind a port still held here.
    return probe.serverPort();
}

QString checkedNode() {
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (node.isEmpty())
        throw Error(QStringLiteral("node is not installed: run scripts/ensure-opcua-server.sh"));
    if (!QFileInfo::exists(nodeModules() + QStringLiteral("/node-opcua/package.json")))
        throw Error(QStringLiteral("node-opcua is not installed in %1: run "
                                   "scripts/ensure-opcua-server.sh")
                        .arg(nodeModules()));
    return node;
}

} // namespace

SimulatedPlc::SimulatedPlc() = default;

// The child has to end before the members go: dir_ removes the folder holding its log, and a
// QProcess destroyed while running kills its child without the SIGTERM grace.
SimulatedPlc::~SimulatedPlc() {
    stop();
}

QString SimulatedPlc::defaultScript() {
    return QStringLiteral(KORVO_SOURCE_DIR "/tests/wtclient/opcua-server/server.js");
}

void SimulatedPlc::announce(const QString& url, const QString& readyFile) {
    SimOutput::line(QStringLiteral("PLC ") + url);
    ReadyFile::write(readyFile, url);
}

QString SimulatedPlc::url() const {
    return QStringLiteral("opc.tcp://127.0.0.1:%1").arg(port_);
}

QString SimulatedPlc::logPath() const {
    return dir_.filePath(QStringLiteral("plc.log"));
}

QString SimulatedPlc::log() const {
    QFile file(logPath());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString SimulatedPlc::logTail() const {
    const QString text = log().trimmed();
    return text.size() > kLogTailChars ? text.right(kLogTailChars) : text;
}

bool SimulatedPlc::start(const QString& script, int port) {
    const QString node = checkedNode();
    const QString path = script.isEmpty() ? defaultScript() : script;
    if (!QFileInfo(path).isFile())
        throw Error(
            QStringLiteral("the PLC script %1 does not exist (--plc-script names it)").arg(path));
    if (!dir_.isValid())
        throw Error(QStringLiteral("cannot create a temporary folder: %1").arg(dir_.errorString()));
    // A free port found here may be taken by another program before node opens it.
    const int attempts = port == 0 ? kPortAttempts : 1;
    // Only a taken port leads to another round, and process_ can be reused then because that
    // outcome means the child has finished. With port 0 each round asks for a new port; a fixed
    // port gets one try.
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        switch (launch(node, path, port == 0 ? freePort() : port)) {
        case Outcome::Listening:
            return true;
        case Outcome::Stopped:
            return false;
        case Outcome::PortTaken:
            break;
        }
    }
    throw Error(QStringLiteral("the simulated PLC cannot listen on 127.0.0.1:%1: the port is in "
                               "use (--plc-port 0 takes a free one)")
                    .arg(port_));
}

SimulatedPlc::Outcome SimulatedPlc::launch(const QString& node, const QString& script, int port) {
    port_ = port;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("NODE_PATH"), nodeModules());
    process_.setProcessEnvironment(environment);
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.setStandardInputFile(QProcess::nullDevice());
    // Truncating matters on a retry: an EADDRINUSE left by the previous attempt would make a later
    // failure look like a taken port. The merged channels bring stderr into this log too.
    process_.setStandardOutputFile(logPath(), QIODevice::Truncate);
    // Its own process group keeps a terminal's Ctrl+C for the simulator, which stops the PLC in
    // order; the parent-death signal stops it when the simulator is killed.
    process_.setChildProcessModifier([] {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    });
    process_.start(node, {script, QStringLiteral("--port"), QString::number(port),
                          QStringLiteral("--pki"), dir_.filePath(QStringLiteral("pki"))});
    if (!process_.waitForStarted())
        throw Error(QStringLiteral("cannot start %1: %2").arg(node, process_.errorString()));
    qCInfo(lcSim) << "simulated PLC started, pid" << process_.processId() << "port" << port;
    return awaitListening();
}

SimulatedPlc::Outcome SimulatedPlc::awaitListening() {
    const QString ready = QStringLiteral("LISTENING %1").arg(port_);
    QElapsedTimer clock;
    clock.start();
    while (!StopFlag::raised()) {
        if (log().contains(ready))
            return Outcome::Listening;
        // This wait is also the pause between two looks at the log, and it returns early when the
        // process ends.
        if (process_.waitForFinished(kPollMs)) {
            if (log().contains(QStringLiteral("EADDRINUSE")))
                return Outcome::PortTaken;
            throw Error(QStringLiteral("the simulated PLC ended at its start:\n%1").arg(logTail()));
        }
        if (clock.elapsed() >= kStartTimeoutMs) {
            const QString tail = logTail();
            stop();
            throw Error(QStringLiteral("the simulated PLC did not listen within %1 s:\n%2")
                            .arg(kStartTimeoutMs / 1000)
                            .arg(tail));
        }
    }
    stop();
    return Outcome::Stopped;
}

// Returning leaves the process running; stop() or the destructor ends it.
void SimulatedPlc::runUntilStopped() {
    while (!StopFlag::raised()) {
        if (process_.waitForFinished(kPollMs))
            throw Error(QStringLiteral("the simulated PLC ended by itself:\n%1").arg(logTail()));
    }
}

void SimulatedPlc::stop() {
    // Lets stop() be called again, as the destructor does after an explicit stop.
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.terminate();
    if (!process_.waitForFinished(kTermGraceMs)) {
        qCWarning(lcSim) << "the simulated PLC did not end on SIGTERM; killing it";
        process_.kill();
        process_.waitForFinished();
    }
}

} // namespace korvo::sim
