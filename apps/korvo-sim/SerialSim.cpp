/*
 * Plays a code reader and a scale for a station that opens them as serial ports. open() makes the
 * terminals, links them under the port names and writes the ready file; send() gives a box's text
 * to the reader and then its weight frames to the scale; finish() waits until the station has read
 * the rest. With a scale port set, writeScale() sends the frames to the newest TCP client instead
 * of the scale's terminal. Methods returning bool answer false when a stop was asked for, except
 * networkScaleConnected(), which also does so on a timeout.
 */
#include "SerialSim.h"

#include "DeviceLink.h"
#include "PseudoTerminal.h"
#include "ReadyFile.h"
#include "SimOptions.h"
#include "SimOutput.h"
#include "StationStringFormat.h"
#include "StopFlag.h"
#include "platform/AnsiCodec.h"
#include "platform/Error.h"
#include "platform/TextFormat.h"

#include <QDir>
#include <QElapsedTimer>

namespace korvo::sim {

SerialSim::SerialSim(const SimOptions& options, StationProgress* progress)
    : EquipmentSim(options, progress) {}

// Defined here, where DeviceLink and PseudoTerminal are complete types, as the unique_ptr members
// need.
SerialSim::~SerialSim() = default;

bool SerialSim::open() {
    const QString folder = QDir(options_.workFolder).filePath(QStringLiteral("dosdevices"));
    if (!QDir().mkpath(folder))
        throw Error(QStringLiteral("cannot create the folder %1").arg(folder));
    reader_ = std::make_unique<PseudoTerminal>();
    scale_ = std::make_unique<PseudoTerminal>();
    const QDir dir(folder);
    // The options hold the names in upper case, the links are in lower case: COM1 becomes
    // dosdevices/com1.
    readerLink_ = std::make_unique<DeviceLink>(dir.filePath(options_.reader.toLower()),
                                               reader_->devicePath());
    scaleLink_ =
        std::make_unique<DeviceLink>(dir.filePath(options_.scale.toLower()), scale_->devicePath());
    // A negative port means a serial scale. Port 0 takes a free one, which the SCALEPORT line
    // makes known.
    if (options_.scalePort >= 0) {
        if (!scaleServer_.listen(QHostAddress::LocalHost, static_cast<quint16>(options_.scalePort)))
            throw Error(QStringLiteral("cannot listen on 127.0.0.1:%1 for the network scale: %2")
                            .arg(options_.scalePort)
                            .arg(scaleServer_.errorString()));
        SimOutput::line(QStringLiteral("SCALEPORT %1").arg(scaleServer_.serverPort()));
    }
    // Written before the start delay, so that whoever waits for the file can start the station
    // during it.
    ReadyFile::write(options_.readyFile,
                     readerLink_->path() + QLatin1Char(' ') + scaleLink_->path());
    return StopFlag::sleep(options_.startDelayMs);
}

// Closing a pseudo-terminal throws away what the station has not read yet.
bool SerialSim::finish() {
    QElapsedTimer clock;
    clock.start();
    while (reader_->unread() > 0 || scale_->unread() > 0) {
        if (clock.elapsed() >= kFinishTimeoutMs) {
            SimOutput::note(QStringLiteral("the station did not read the last %1 bytes of %2 and "
                                           "%3 bytes of %4")
                                .arg(reader_->unread())
                                .arg(options_.reader)
                                .arg(scale_->unread())
                                .arg(options_.scale));
            // Unread bytes end the run with a note, not with a failure.
            return true;
        }
        if (!StopFlag::sleep(StopFlag::kSliceMs))
            return false;
    }
    return true;
}

// The newest station connection of a network scale; waits for one at first.
bool SerialSim::networkScaleConnected() {
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // Taking every waiting connection leaves the last one in scaleClient_; reset() deletes the
        // one before.
        while (QTcpSocket* socket = scaleServer_.nextPendingConnection()) {
            // The server is the socket's parent and would own it too; scaleClient_ is to be the
            // sole owner.
            socket->setParent(nullptr);
            scaleClient_.reset(socket);
        }
        if (scaleClient_ && scaleClient_->state() == QAbstractSocket::ConnectedState)
            return true;
        if (clock.elapsed() >= options_.connectTimeoutMs || StopFlag::raised())
            return false;
        scaleServer_.waitForNewConnection(StopFlag::kSliceMs);
    }
}

bool SerialSim::writeScale(const QByteArray& frame) {
    if (options_.scalePort < 0) {
        if (!scale_->write(frame, kWriteTimeoutMs))
            return false;
        // What the station sends to the scale is thrown away, so that it does not pile up in the
        // terminal.
        scale_->drain();
        return true;
    }
    if (!networkScaleConnected())
        return !StopFlag::raised();
    scaleClient_->write(frame);
    scaleClient_->waitForBytesWritten(kWriteTimeoutMs);
    return true;
}

// The box's frames; a streaming scale goes on sending them after the box, into the time the
// station takes for the next one.
bool SerialSim::sendScale(const SimBox& box) {
    const QByteArray frame = StationStringFormat::scaleFrame(box);
    QElapsedTimer clock;
    clock.start();
    // With 5 repeats and 150 ms between them, frames leave at about 0, 150, 300, 450 and 600 ms. A
    // Stream box goes on: the check at 1950 ms still passes, so its last frame leaves near 2100
    // ms.
    for (int i = 0;
         i < options_.scaleRepeat || (box.kind == BoxKind::Stream && clock.elapsed() < kStreamMs);
         ++i) {
        // The pause comes before each frame but the first, so none follows the last one.
        if (i > 0 && !StopFlag::sleep(options_.scaleIntervalMs))
            return false;
        if (!writeScale(frame))
            return false;
    }
    return true;
}

bool SerialSim::send(const SimBox& box) {
    const QString text = StationStringFormat::readerText(box);
    if (!reader_->write(AnsiCodec::encode(text) + '\r', kWriteTimeoutMs))
        return false;
    reader_->drain();
    // With a scaleRepeat of 0 no box is weighed, not even a Stream box.
    const bool weighs = StationStringFormat::weighs(box.kind) && options_.scaleRepeat > 0;
    if (weighs && !sendScale(box))
        return false;
    reportSent(box, text);
    if (weighs) {
        // The printed reading leaves out the frame's first and last byte. The x count is the
        // configured repeat, which a Stream box may exceed.
        const QByteArray reading = StationStringFormat::scaleFrame(box);
        SimOutput::line(
            QStringLiteral("SCALE %1 %2 x%3")
                .arg(box.number)
                .arg(TextFormat::visible(QString::fromLatin1(reading.mid(1, reading.size() - 2))))
                .arg(options_.scaleRepeat));
    }
    return true;
}

} // namespace korvo::sim
