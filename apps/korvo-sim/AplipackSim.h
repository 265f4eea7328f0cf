#pragma once

#include "EquipmentSim.h"

#include <QTcpServer>

#include <memory>

class QTcpSocket;

namespace korvo::sim {

// The Aplipack equipment: listens; the station connects as a client and receives one message
// per box. Nothing comes back, and the station keeps only the latest text it received.
class AplipackSim : public EquipmentSim {
public:
    AplipackSim(const SimOptions& options, StationProgress* progress);
    ~AplipackSim() override;

protected:
    bool open() override;
    bool send(const SimBox& box) override;
    int minimumGapMs() const override { return kMinimumGapMs; }

private:
    static constexpr int kMinimumGapMs = 20;

    bool awaitStation();
    void takeNewestConnection();
    bool stationConnected();

    QTcpServer server_;
    std::unique_ptr<QTcpSocket> station_;
};

} // namespace korvo::sim
