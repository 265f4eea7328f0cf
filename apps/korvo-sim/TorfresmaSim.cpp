#include "TorfresmaSim.h"

#include "SimLog.h"
#include "SimOptions.h"
#include "SimOutput.h"
#include "StationStringFormat.h"
#include "StopFlag.h"
#include "TorfresmaReplies.h"
#include "platform/AnsiCodec.h"
#include "platform/Error.h"
#include "platform/TextFormat.h"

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

bool TorfresmaSim::connectAgain() {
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

bool TorfresmaSim::open() {
    if (!connectAgain())
        return false;
    openIdleClients();
    return true;
}

// Connections that open and never speak, kept for the whole run.
void TorfresmaSim::openIdleClients() {
    for (int i = 0; i < options_.linkFaults.count(LinkFaults::IdleClient); ++i) {
        auto client = std::make_unique<QTcpSocket>();
        client->connectToHost(options_.host, static_cast<quint16>(options_.port));
        if (client->waitForConnected(options_.connectTimeoutMs))
            idleClients_.push_back(std::move(client));
    }
    if (!idleClients_.empty())
        SimOutput::line(QStringLiteral("IDLE %1").arg(idleClients_.size()));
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

// The answers in order, one to each box of the segment; a box whose label then failed hears a
// second one, which goes with the last box.
void TorfresmaSim::printReplies(const QByteArray& received) {
    const QStringList replies = TorfresmaReplies::split(AnsiCodec::decode(received));
    for (qsizetype i = 0; i < replies.size(); ++i) {
        const int number = pendingNumbers_.isEmpty()
                               ? lastNumber_
                               : pendingNumbers_.at(qMin(i, pendingNumbers_.size() - 1));
        SimOutput::line(QStringLiteral("REPLY %1 %2").arg(number).arg(replies.at(i)));
    }
}

// A reply that came after its box's wait still belongs to that box.
void TorfresmaSim::printLateReplies() {
    QByteArray late;
    if (socket_.waitForReadyRead(0) || socket_.bytesAvailable() > 0)
        late = socket_.readAll();
    if (!late.isEmpty())
        printReplies(late);
    if (socket_.state() != QAbstractSocket::ConnectedState)
        throw Error(QStringLiteral("the station closed the connection"));
}

bool TorfresmaSim::awaitReplies() {
    QByteArray received;
    QElapsedTimer clock;
    clock.start();
    const auto count = [&received] {
        return TorfresmaReplies::split(AnsiCodec::decode(received)).size();
    };
    while (count() < pendingNumbers_.size()) {
        if (StopFlag::raised())
            return false;
        if (clock.elapsed() >= options_.replyTimeoutMs) {
            SimOutput::line(QStringLiteral("TIMEOUT %1 reply").arg(pendingNumbers_.last()));
            break;
        }
        readSome(received);
    }
    // Only an accepted box whose label then failed gets a second reply, right after "200".
    if (received.contains("200")) {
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
    printReplies(received);
    return !StopFlag::raised();
}

// Writes the bytes, in one segment or (split) in pieces a short pause apart: two to four
// pieces, or one byte at a time for every third split box.
bool TorfresmaSim::write(const QByteArray& bytes, bool split) {
    QList<QByteArray> pieces{bytes};
    if (split) {
        pieces.clear();
        const int parts =
            lastNumber_ % 3 == 0 ? static_cast<int>(bytes.size()) : 2 + lastNumber_ % 3;
        for (int i = 0; i < parts; ++i) {
            const qsizetype from = bytes.size() * i / parts;
            pieces.append(bytes.mid(from, bytes.size() * (i + 1) / parts - from));
        }
    }
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (i > 0 && !StopFlag::sleep(pieces.size() > 4 ? kBytePauseMs : kPiecePauseMs))
            return false;
        socket_.write(pieces.at(i));
        while (socket_.bytesToWrite() > 0) {
            if (!socket_.waitForBytesWritten(StopFlag::kSliceMs) &&
                socket_.state() != QAbstractSocket::ConnectedState)
                throw Error(QStringLiteral("the station closed the connection"));
            if (StopFlag::raised())
                return false;
        }
    }
    return true;
}

// The link goes right after the box, before its answer; the next box comes on a new one.
bool TorfresmaSim::dropLink(const SimBox& box) {
    socket_.disconnectFromHost();
    if (socket_.state() != QAbstractSocket::UnconnectedState)
        socket_.waitForDisconnected(1000);
    SimOutput::line(QStringLiteral("DROP %1").arg(box.number));
    pending_.clear();
    pendingNumbers_.clear();
    return connectAgain();
}

bool TorfresmaSim::send(const SimBox& box) {
    printLateReplies();
    const QString text = StationStringFormat::torfresmaMessage(box);
    // A text that is no box ends where equipment ends a line.
    pending_ += AnsiCodec::encode(text) + (box.kind == BoxKind::Garbage ? "\r\n" : "");
    pendingNumbers_.append(box.number);
    lastNumber_ = box.number;
    reportSent(box, TextFormat::visible(text));
    if (linkFault(LinkFaults::Burst, box) && !lastBox(box)) {
        held_ = true;
        return true;
    }
    if (!write(pending_, linkFault(LinkFaults::Split, box)))
        return false;
    if (linkFault(LinkFaults::DropLink, box))
        return dropLink(box);
    const bool going = awaitReplies();
    pending_.clear();
    pendingNumbers_.clear();
    return going;
}

} // namespace korvo::sim
