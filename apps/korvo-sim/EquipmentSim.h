#pragma once

#include "SimBox.h"

#include <QList>

namespace korvo::sim {

class SimOptions;
class StationProgress;

// The run every equipment mode shares: open the link, then for each box wait its turn, send
// it, and with --await wait until the station has stored it.
class EquipmentSim {
public:
    static constexpr int kExitStopped = 130;

    // progress is needed only with --await.
    EquipmentSim(const SimOptions& options, StationProgress* progress);
    virtual ~EquipmentSim();

    // 0 when every box was sent, kExitStopped after SIGINT/SIGTERM. Throws korvo::Error.
    int run(const QList<SimBox>& boxes);

protected:
    // Opens the link to the station. False when a stop was asked for; throws on failure.
    virtual bool open() = 0;
    // Sends one box and prints its lines. False when a stop was asked for; throws on failure.
    virtual bool send(const SimBox& box) = 0;
    virtual int minimumGapMs() const { return 0; }
    // Lets the station take what was sent before the link goes. False when a stop was asked for.
    virtual bool finish() { return true; }
    // Prints the box's SENT line; the box counts as sent from here on.
    void reportSent(const SimBox& box, const QString& text);
    // Whether the box takes the link fault (spread over the run).
    bool linkFault(int kind, const SimBox& box) const;
    bool lastBox(const SimBox& box) const { return box.number == boxCount_; }

    const SimOptions& options_;
    // Set by send when the box waits to go out with the next one: nothing to await yet.
    bool held_ = false;

private:
    bool awaitStored(const SimBox& box, qint64 baseline);

    int stopped();

    StationProgress* progress_;
    int sent_ = 0;
    int boxCount_ = 0;
};

} // namespace korvo::sim
