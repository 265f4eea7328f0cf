#pragma once

#include "EquipmentSim.h"
#include "PlcTags.h"

#include <memory>

namespace korvo::sim {

class SimulatedPlc;

// The Asuan conveyor: its PLC holds each box's station string in 32 data tags, one character
// code each, and hands it over with a handshake. The station sets DSR "1" when it waits for a
// box; the conveyor fills the data tags and sets DTR "1"; the station resets DTR to "0" once it
// has read them. The simulated PLC is started here unless --plc-url names a running one.
class AsuanSim : public EquipmentSim {
public:
    AsuanSim(const SimOptions& options, StationProgress* progress);
    ~AsuanSim() override;

protected:
    bool open() override;
    bool send(const SimBox& box) override;

private:
    // Short enough that a waiting station gets its box without noticeable delay.
    static constexpr int kPollMs = 5;

    enum class Wait { Seen, TimedOut, Stopped };

    Wait awaitTag(QString (PlcTags::*read)(), const QString& value);

    std::unique_ptr<SimulatedPlc> plc_;
    // Declared after the PLC so that it disconnects before the PLC stops.
    PlcTags tags_;
};

} // namespace korvo::sim
