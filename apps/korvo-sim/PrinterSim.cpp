/*
 * Takes label jobs over TCP and stores each finished one as a numbered file. accept() gives a new
 * socket an entry in jobs_, receive() adds the arriving bytes to it, and the peer's disconnect
 * makes finishJob() take the entry out and store it. When the status is not ok, receive() hands
 * the socket to refuse() instead. All this happens inside the event loop of run(), whose timer
 * watches the stop flag, the label count and failure_; dropOpenJobs() then clears the remaining
 * sockets before the result is reported.
 */
#include "PrinterSim.h"

#include "ListeningPort.h"
#include "SimLog.h"
#include "SimOptions.h"
#include "SimOutput.h"
#include "StopFlag.h"
#include "platform/Error.h"

#include <QEventLoop>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTcpSocket>
#include <QTimer>

#include <sys/socket.h>

namespace korvo::sim {

PrinterSim::PrinterSim(const SimOptions& options)
    : options_(options), out_(QDir(options.outFolder).absolutePath()) {}

// Numbering goes on after the labels already in the folder, so that nothing is overwritten.
int PrinterSim::lastStoredNumber(const QDir& folder) {
    // The wildcard below also lets label-old.zpl through; this pattern keeps the numbered names.
    // The maximum is taken by value, because label-10000.zpl sorts before label-9999.zpl by name.
    static const QRegularExpression name(QStringLiteral("^label-(\\d+)\\.zpl$"));
    int last = 0;
    const QStringList files = folder.entryList({QStringLiteral("label-*.zpl")}, QDir::Files);
    for (const QString& file : files) {
        const QRegularExpressionMatch match = name.match(file);
        if (match.hasMatch())
            last = qMax(last, match.captured(1).toInt());
    }
    return last;
}

void PrinterSim::store(const QByteArray& job) {
    const int number = nextNumber_++;
    // Four digits are a minimum width: 7 gives label-0007.zpl, 12345 gives label-12345.zpl.
    const QString path =
        out_.filePath(QStringLiteral("label-%1.zpl").arg(number, 4, 10, QLatin1Char('0')));
    // QSaveFile puts the final name in place on commit, so a failed write leaves no partial label
    // there.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(job) != job.size() || !file.commit()) {
        // Kept rather than thrown, because this runs in a slot and Qt does not carry exceptions
        // through its event loop; run() throws it after the loop.
        failure_ = QStringLiteral("cannot store %1: %2").arg(path, file.errorString());
        return;
    }
    ++stored_;
    SimOutput::line(QStringLiteral("LABEL %1 %2 %3").arg(number).arg(job.size()).arg(path));
}

void PrinterSim::finishJob(QTcpSocket* socket) {
    // Taking the entry out keeps dropOpenJobs() from touching this socket again.
    QByteArray job = jobs_.take(socket);
    job += socket->readAll();
    // The socket is still emitting its disconnected signal here, so its deletion has to wait.
    socket->deleteLater();
    // A connection that only looked at the printer is no label.
    if (job.isEmpty())
        qCInfo(lcSim) << "a connection closed without data";
    else
        store(job);
}

// The three strings of a Zebra's ~HS answer; only the flags of --status are ever raised.
QByteArray PrinterSim::hostStatus() const {
    const QString& s = options_.printerStatus;
    const char paperOut = s == QLatin1String("paper-out") ? '1' : '0';
    const char paused = s == QLatin1String("paused") ? '1' : '0';
    const char headUp = s == QLatin1String("head-open") ? '1' : '0';
    // The literals are split after \x02 because a hex escape would otherwise swallow the digits
    // that follow it.
    return QByteArray("\x02"
                      "030,") +
           paperOut + ',' + paused + ",0609,000,0,0,0,000,0,0,0\x03\r\n" +
           "\x02"
           "001,0," +
           headUp + ",0,0,2,6,0,00000000,1,000\x03\r\n" +
           "\x02"
           "1234,0\x03\r\n";
}

// A printer that cannot print drops the label: no lingering, so closing resets the connection.
void PrinterSim::refuse(QTcpSocket* socket) {
    // The descriptor has to be read before abort() closes it.
    const int fd = static_cast<int>(socket->socketDescriptor());
    const linger noLinger{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &noLinger, sizeof noLinger);
    const int bytes = static_cast<int>(jobs_.take(socket).size());
    // abort() emits disconnected, which would run finishJob() on a job already taken out.
    QObject::disconnect(socket, nullptr, nullptr, nullptr);
    socket->abort();
    socket->deleteLater();
    SimOutput::line(QStringLiteral("REFUSED %1 %2").arg(bytes).arg(options_.printerStatus));
}

void PrinterSim::receive(QTcpSocket* socket) {
    // A reference into jobs_: refuse() removes the entry, so job must not be used after that call.
    QByteArray& job = jobs_[socket];
    job += socket->readAll();
    static const QByteArray kAsk("~HS");
    const qsizetype ask = job.indexOf(kAsk);
    // A query counts only with nothing but blanks before it; inside a label the same bytes stay
    // part of the job. "~HS\r\n" followed by a label leaves just the label.
    if (ask >= 0 && job.left(ask).trimmed().isEmpty()) {
        socket->write(hostStatus());
        socket->flush();
        job.remove(0, ask + kAsk.size());
        while (!job.isEmpty() && (job.front() == '\r' || job.front() == '\n'))
            job.remove(0, 1);
    }
    if (options_.printerStatus != QLatin1String("ok") && !job.trimmed().isEmpty())
        refuse(socket);
}

void PrinterSim::accept() {
    // One newConnection signal can stand for several waiting sockets.
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        jobs_.insert(socket, {});
        QObject::connect(socket, &QTcpSocket::readyRead, socket,
                         [this, socket] { receive(socket); });
        QObject::connect(socket, &QTcpSocket::disconnected, socket,
                         [this, socket] { finishJob(socket); });
    }
}

// Jobs still arriving at the end are incomplete labels; their sockets go before this object
// so that no late signal reaches it.
void PrinterSim::dropOpenJobs() {
    for (auto it = jobs_.cbegin(); it != jobs_.cend(); ++it) {
        // Without this, abort() would reach finishJob(), which changes jobs_ in the middle of the
        // loop.
        QObject::disconnect(it.key(), nullptr, nullptr, nullptr);
        it.key()->abort();
        delete it.key();
        if (!it.value().isEmpty())
            SimOutput::note(QStringLiteral("a label job of %1 bytes was still arriving and is "
                                           "not stored")
                                .arg(it.value().size()));
    }
    jobs_.clear();
    server_.close();
}

int PrinterSim::run() {
    if (!QDir().mkpath(out_.absolutePath()))
        throw Error(QStringLiteral("cannot create the folder %1").arg(out_.absolutePath()));
    nextNumber_ = lastStoredNumber(out_) + 1;
    QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] { accept(); });
    ListeningPort::open(server_, options_.listen, options_.port, options_.readyFile);

    QEventLoop loop;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &loop, [&] {
        // The count ends the run only when it was given. It is looked at once per slice, so a few
        // more labels may be stored by then.
        const bool enough = options_.countGiven && stored_ >= options_.count;
        if (StopFlag::raised() || enough || !failure_.isEmpty())
            loop.quit();
    });
    watch.start(StopFlag::kSliceMs);
    loop.exec();

    dropOpenJobs();
    if (!failure_.isEmpty())
        throw Error(failure_);
    SimOutput::line(QStringLiteral("DONE labels=%1").arg(stored_));
    return 0;
}

} // namespace korvo::sim
