#pragma once

#include "EquipmentSim.h"

#include <QTcpSocket>

#include <memory>
#include <vector>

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
    // Pauses inside a split box: well under half the station's 200 ms message gap.
    static constexpr int kPiecePauseMs = 40;
    static constexpr int kBytePauseMs = 2;

    bool tryConnect(int timeoutMs);
    bool connectAgain();
    void openIdleClients();
    bool write(const QByteArray& bytes, bool split);
    bool dropLink(const SimBox& box);
    bool awaitReplies();
    bool readSome(QByteArray& received);
    void printReplies(const QByteArray& received);
    void printLateReplies();

    QTcpSocket socket_;
    int lastNumber_ = 0;
    // Boxes written in the segment now awaiting answers (more than one in a burst).
    QByteArray pending_;
    QList<int> pendingNumbers_;
    std::vector<std::unique_ptr<QTcpSocket>> idleClients_;
};

} // namespace korvo::sim
