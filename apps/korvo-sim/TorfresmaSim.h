#pragma once

#include "EquipmentSim.h"

#include <QTcpSocket>

namespace korvo::sim {

// The Torfresma equipment: a TCP client of the station's listening port that sends one message
// per box and reads the station's reply.
class TorfresmaSim : public EquipmentSim {
public:
    using EquipmentSim::EquipmentSim;

protected:
    bool open() override;
    bool send(const SimBox& box) override;
    int minimumGapMs() const override { return kMinimumGapMs; }

private:
    static constexpr int kRetryMs = 200;
    static constexpr int kMoreRepliesMs = 300;
    static constexpr int kMinimumGapMs = 20;

    bool tryConnect(int timeoutMs);
    bool awaitReplies(const SimBox& box);
    bool readSome(QByteArray& received);
    void printReplies(int number, const QByteArray& received);
    void printLateReplies();

    QTcpSocket socket_;
    int lastNumber_ = 0;
};

} // namespace korvo::sim
