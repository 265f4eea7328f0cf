#include "AplipackSim.h"

#include "ListeningPort.h"
#include "SimLog.h"
#include "SimOptions.h"
#include "SimOutput.h"
#include "StationStringFormat.h"
#include "StopFlag.h"
#include "platform/AnsiCodec.h"
#include "platform/Error.h"

#include <QElapsedTimer>
#include <QTcpSocket>

namespace korvo::sim {

namespace {

constexpr double kStationPaceLimit = 60;

} // namespace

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
    if (!options_.await && (options_.rate == 0 || options_.rate > kStationPaceLimit))
        SimOutput::note(QStringLiteral(
            "without --await a rate of 0 or above 60 boxes per minute can outrun the station, "
            "which keeps only the latest message: boxes may be lost"));
    ListeningPort::open(server_, options_.listen, options_.port, options_.readyFile);
    return awaitStation();
}

bool AplipackSim::send(const SimBox& box) {
    takeNewestConnection();
    if (!stationConnected()) {
        SimOutput::note(QStringLiteral("the station closed its connection; waiting for it again"));
        if (!awaitStation())
            return false;
    }
    const QString text = StationStringFormat::aplipackMessage(box);
    station_->write(AnsiCodec::encode(text));
    while (station_->bytesToWrite() > 0) {
        if (!station_->waitForBytesWritten(StopFlag::kSliceMs) &&
            station_->state() != QAbstractSocket::ConnectedState)
            throw Error(
                QStringLiteral("the station closed the connection during box %1").arg(box.number));
        if (StopFlag::raised())
            return false;
    }
    reportSent(box, text);
    return true;
}

} // namespace korvo::sim
