/*
 * Runs the shared loop over the boxes and leaves opening, sending and finishing to the equipment
 * class. A step that returns false ends the run through stopped(), which prints how many boxes
 * were sent. Failures leave as exceptions instead.
 */
#include "EquipmentSim.h"

#include "BoxPacer.h"
#include "SimOptions.h"
#include "SimOutput.h"
#include "StationProgress.h"
#include "StopFlag.h"

namespace korvo::sim {

EquipmentSim::EquipmentSim(const SimOptions& options, StationProgress* progress)
    : options_(options), progress_(progress) {}

EquipmentSim::~EquipmentSim() = default;

bool EquipmentSim::awaitStored(const SimBox& box, qint64 baseline) {
    if (progress_->awaitMore(baseline, options_.awaitTimeoutMs))
        return true;
    // A false from the wait can mean a stop or a timeout; only the stop ends the run.
    if (StopFlag::raised())
        return false;
    SimOutput::line(QStringLiteral("TIMEOUT %1 await").arg(box.number));
    return true;
}

void EquipmentSim::reportSent(const SimBox& box, const QString& text) {
    ++sent_;
    SimOutput::line(
        QStringLiteral("SENT %1 %2 %3").arg(box.number).arg(BoxKinds::name(box.kind), text));
}

int EquipmentSim::stopped() {
    SimOutput::line(QStringLiteral("STOPPED sent=%1").arg(sent_));
    return kExitStopped;
}

bool EquipmentSim::linkFault(int kind, const SimBox& box) const {
    return options_.linkFaults.hits(static_cast<LinkFaults::Kind>(kind), box.number, boxCount_);
}

int EquipmentSim::run(const QList<SimBox>& boxes) {
    // Set before the link opens, because linkFault and lastBox measure box numbers against it.
    boxCount_ = static_cast<int>(boxes.size());
    if (!open())
        return stopped();
    BoxPacer pacer(options_.rate, minimumGapMs());
    for (const SimBox& box : boxes) {
        if (!pacer.waitTurn())
            return stopped();
        const bool awaiting = options_.await && progress_;
        // Taken before the send, so a record stored while send is still running counts as new.
        const qint64 baseline = awaiting ? progress_->records() : 0;
        held_ = false;
        if (!send(box))
            return stopped();
        if (held_)
            continue;
        if (awaiting && !awaitStored(box, baseline))
            return stopped();
        if (awaiting && !StopFlag::sleep(options_.settleMs))
            return stopped();
    }
    if (!finish())
        return stopped();
    SimOutput::line(QStringLiteral("DONE sent=%1").arg(sent_));
    return 0;
}

} // namespace korvo::sim
