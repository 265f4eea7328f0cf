/*
 * Plays the equipment side of a tag handshake with the station. Opening the link connects the
 * tags, to a PLC started here when no URL is given; each box then waits for DSR, writes its text,
 * raises DTR and waits for DTR to drop. Both waits share one polling loop, whose result tells a
 * stop from a timeout.
 */
#include "AsuanSim.h"

#include "SimOptions.h"
#include "SimOutput.h"
#include "SimulatedPlc.h"
#include "StationStringFormat.h"
#include "StopFlag.h"
#include "platform/Error.h"

#include <QElapsedTimer>

namespace korvo::sim {

AsuanSim::AsuanSim(const SimOptions& options, StationProgress* progress)
    : EquipmentSim(options, progress) {}

AsuanSim::~AsuanSim() = default;

bool AsuanSim::open() {
    QString url = options_.plcUrl;
    if (url.isEmpty()) {
        plc_ = std::make_unique<SimulatedPlc>();
        if (!plc_->start(options_.plcScript, options_.plcPort))
            return false;
        url = plc_->url();
    }
    if (!tags_.open(url, options_.linePrefix, options_.connectTimeoutMs))
        return false;
    SimulatedPlc::announce(url, options_.readyFile);
    return true;
}

AsuanSim::Wait AsuanSim::awaitTag(QString (PlcTags::*read)(), const QString& value) {
    QElapsedTimer clock;
    clock.start();
    // The tag is read before the clock, so a value already there counts even with a timeout of 0.
    while ((tags_.*read)() != value) {
        if (clock.elapsed() >= options_.stationTimeoutMs)
            return Wait::TimedOut;
        if (!StopFlag::sleep(kPollMs))
            return Wait::Stopped;
    }
    return Wait::Seen;
}

bool AsuanSim::send(const SimBox& box) {
    switch (awaitTag(&PlcTags::readDsr, QStringLiteral("1"))) {
    case Wait::Stopped:
        return false;
    case Wait::TimedOut:
        // Every later box would wait for the same station.
        SimOutput::line(QStringLiteral("TIMEOUT %1 dsr").arg(box.number));
        throw Error(QStringLiteral("the station did not ask for box %1 (DSR \"1\") within %2 ms")
                        .arg(box.number)
                        .arg(options_.stationTimeoutMs));
    case Wait::Seen:
        break;
    }
    const QString text = StationStringFormat::asuanText(box);
    tags_.writeData(StationStringFormat::asuanDataValues(text));
    // Raised last: DTR "1" tells the station that the data tags are complete.
    tags_.writeDtr(QStringLiteral("1"));
    reportSent(box, text);
    switch (awaitTag(&PlcTags::readDtr, QStringLiteral("0"))) {
    case Wait::Stopped:
        return false;
    case Wait::TimedOut:
        // The box is already reported as sent, so the run goes on; the next send waits for DSR
        // afresh.
        SimOutput::line(QStringLiteral("TIMEOUT %1 dtr").arg(box.number));
        return true;
    case Wait::Seen:
        break;
    }
    return true;
}

} // namespace korvo::sim
