#include "AplipackSim.h"

#include "ListeningPort.h"
#include "SimLog.h"
#include "SimOptions.h"
#include "SimOutput.h"
#include "StationStringFormat.h"
#include "StopFlag.h"
#include "platform/AnsiCodec.h"
#include "platform/Error.h"
#include "platform/TextFormat.h"

#include <QElapsedTimer>
#include <QTcpSocket>

namespace korvo::sim {

AplipackSim::AplipackSim(const SimOptions& options, StationProgress* progress)
    : EquipmentSim(options, progress) {}

AplipackSim::~AplipackSim() = default;

// The station may reconnect (a restarted cycle); the newest connection is the live one.
void AplipackSim::takeNewestConnection() {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        socket->setParent(nullptr);
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        station_.reset(socket);
        qCInfo(lcSim) << "the station connected from" << socket->peerAddress().toString();
    }
}

bool AplipackSim::stationConnected() {
    if (!station_)
        return false;
    // The station sends nothing; reading also notices a connection it closed.
    station_->waitForReadyRead(0);
    station_->readAll();
    return station_->state() == QAbstractSocket::ConnectedState;
}

bool AplipackSim::awaitStation() {
    QElapsedTimer clock;
    clock.start();
    while (!StopFlag::raised()) {
        if (clock.elapsed() >= options_.connectTimeoutMs)
            throw Error(QStringLiteral("the station did not connect within %1 ms")
                            .arg(options_.connectTimeoutMs));
        if (server_.waitForNewConnection(StopFlag::kSliceMs)) {
            takeNewestConnection();
            if (stationConnected())
                return true;
        }
    }
    return false;
}

bool AplipackSim::open() {
    ListeningPort::open(server_, options_.listen, options_.port, options_.readyFile);
    return awaitStation();
}

// In one segment, or (split) in two to four pieces a short pause apart.
bool AplipackSim::write(const QByteArray& bytes, bool split, int number) {
    const int parts = split ? 2 + number % 3 : 1;
    for (int i = 0; i < parts; ++i) {
        if (i > 0 && !StopFlag::sleep(kPiecePauseMs))
            return false;
        const qsizetype from = bytes.size() * i / parts;
        station_->write(bytes.mid(from, bytes.size() * (i + 1) / parts - from));
        while (station_->bytesToWrite() > 0) {
            if (!station_->waitForBytesWritten(StopFlag::kSliceMs) &&
                station_->state() != QAbstractSocket::ConnectedState)
                throw Error(
                    QStringLiteral("the station closed the connection during box %1").arg(number));
            if (StopFlag::raised())
                return false;
        }
    }
    return true;
}

bool AplipackSim::send(const SimBox& box) {
    takeNewestConnection();
    if (!stationConnected()) {
        SimOutput::note(QStringLiteral("the station closed its connection; waiting for it again"));
        if (!awaitStation())
            return false;
    }
    const QString text = StationStringFormat::aplipackMessage(box);
    reportSent(box, TextFormat::visible(text));
    // Messages that go out together, or a text that is no box, end where equipment ends a line.
    const bool burst = linkFault(LinkFaults::Burst, box) && !lastBox(box);
    pending_ += AnsiCodec::encode(text);
    if (burst || box.kind == BoxKind::Garbage)
        pending_ += "\r\n";
    if (burst) {
        held_ = true;
        return true;
    }
    const QByteArray bytes = pending_;
    pending_.clear();
    if (!write(bytes, linkFault(LinkFaults::Split, box), box.number))
        return false;
    if (linkFault(LinkFaults::DropLink, box)) {
        // The link goes right after the box; the station connects again by itself.
        station_->disconnectFromHost();
        if (station_->state() != QAbstractSocket::UnconnectedState)
            station_->waitForDisconnected(1000);
        SimOutput::line(QStringLiteral("DROP %1").arg(box.number));
    }
    return true;
}

} // namespace korvo::sim
