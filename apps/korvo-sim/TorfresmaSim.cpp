#include "TorfresmaSim.h"

#include "SimLog.h"
#include "SimOptions.h"
#include "SimOutput.h"
#include "StationStringFormat.h"
#include "StopFlag.h"
#include "TorfresmaReplies.h"
#include "platform/AnsiCodec.h"
#include "platform/Error.h"

#include <QElapsedTimer>

namespace korvo::sim {

bool TorfresmaSim::tryConnect(int timeoutMs) {
    socket_.abort();
    socket_.connectToHost(options_.host, static_cast<quint16>(options_.port));
    QElapsedTimer clock;
    clock.start();
    while (socket_.state() != QAbstractSocket::UnconnectedState && clock.elapsed() < timeoutMs &&
           !StopFlag::raised()) {
        if (socket_.waitForConnected(StopFlag::kSliceMs))
            return true;
    }
    return false;
}

bool TorfresmaSim::open() {
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const qint64 attemptStart = clock.elapsed();
        if (tryConnect(kRetryMs)) {
            socket_.setSocketOption(QAbstractSocket::LowDelayOption, 1);
            qCInfo(lcSim) << "connected to the station at" << options_.host << options_.port;
            return true;
        }
        if (StopFlag::raised())
            return false;
        if (clock.elapsed() >= options_.connectTimeoutMs)
            throw Error(QStringLiteral("no station listening at %1:%2 within %3 ms (%4)")
                            .arg(options_.host)
                            .arg(options_.port)
                            .arg(options_.connectTimeoutMs)
                            .arg(socket_.errorString()));
        const qint64 wait = attemptStart + kRetryMs - clock.elapsed();
        if (wait > 0 && !StopFlag::sleep(static_cast<int>(wait)))
            return false;
    }
}

// Reads what arrives within one slice. Throws when the station has closed the connection.
bool TorfresmaSim::readSome(QByteArray& received) {
    // A reply followed at once by the close is still in the buffer after the wait fails.
    if (socket_.bytesAvailable() > 0 || socket_.waitForReadyRead(StopFlag::kSliceMs) ||
        socket_.bytesAvailable() > 0) {
        received += socket_.readAll();
        return true;
    }
    if (socket_.state() != QAbstractSocket::ConnectedState)
        throw Error(QStringLiteral("the station closed the connection"));
    return false;
}

void TorfresmaSim::printReplies(int number, const QByteArray& received) {
    for (const QString& reply : TorfresmaReplies::split(AnsiCodec::decode(received)))
        SimOutput::line(QStringLiteral("REPLY %1 %2").arg(number).arg(reply));
}

// A reply that came after its box's wait still belongs to that box.
void TorfresmaSim::printLateReplies() {
    QByteArray late;
    if (socket_.waitForReadyRead(0) || socket_.bytesAvailable() > 0)
        late = socket_.readAll();
    if (!late.isEmpty())
        printReplies(lastNumber_, late);
    if (socket_.state() != QAbstractSocket::ConnectedState)
        throw Error(QStringLiteral("the station closed the connection"));
}

bool TorfresmaSim::awaitReplies(const SimBox& box) {
    QByteArray received;
    QElapsedTimer clock;
    clock.start();
    while (received.isEmpty()) {
        if (StopFlag::raised())
            return false;
        if (clock.elapsed() >= options_.replyTimeoutMs) {
            SimOutput::line(QStringLiteral("TIMEOUT %1 reply").arg(box.number));
            return true;
        }
        readSome(received);
    }
    // Only an accepted box whose label then failed gets a second reply, right after "200".
    if (received.startsWith("200")) {
        QElapsedTimer more;
        more.start();
        // The station may end the connection right after its last reply.
        while (more.elapsed() < kMoreRepliesMs && !StopFlag::raised() &&
               socket_.state() == QAbstractSocket::ConnectedState) {
            try {
                readSome(received);
            } catch (const Error&) {
                break;
            }
        }
    }
    printReplies(box.number, received);
    return !StopFlag::raised();
}

bool TorfresmaSim::send(const SimBox& box) {
    printLateReplies();
    const QString text = StationStringFormat::torfresmaMessage(box);
    socket_.write(AnsiCodec::encode(text));
    while (socket_.bytesToWrite() > 0) {
        if (!socket_.waitForBytesWritten(StopFlag::kSliceMs) &&
            socket_.state() != QAbstractSocket::ConnectedState)
            throw Error(QStringLiteral("the station closed the connection"));
        if (StopFlag::raised())
            return false;
    }
    lastNumber_ = box.number;
    reportSent(box, text);
    return awaitReplies(box);
}

} // namespace korvo::sim
