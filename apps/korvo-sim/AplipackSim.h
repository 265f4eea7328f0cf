#pragma once

#include "EquipmentSim.h"

#include <QTcpServer>

#include <memory>

class QTcpSocket;

namespace korvo::sim {

// The Aplipack equipment: listens; the station connects as a client and receives one message
// per box, with no terminator (the station ends it when the stream pauses). Nothing comes back.
class AplipackSim : public EquipmentSim {
public:
    AplipackSim(const SimOptions& options, StationProgress* progress);
    ~AplipackSim() override;

protected:
    bool open() override;
    bool send(const SimBox& box) override;
    int minimumGapMs() const override { return kMinimumGapMs; }

private:
    // Longer than the station's 200 ms message gap, which ends a message without terminator.
    static constexpr int kMinimumGapMs = 300;
    static constexpr int kPiecePauseMs = 40;

    bool write(const QByteArray& bytes, bool split, int number);
    bool awaitStation();
    void takeNewestConnection();
    bool stationConnected();

    QTcpServer server_;
    std::unique_ptr<QTcpSocket> station_;
    QByteArray pending_;
};

} // namespace korvo::sim
