#pragma once

#include "EquipmentSim.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

namespace korvo::sim {

class DeviceLink;
class PseudoTerminal;

// A serial line: a code reader and a scale on two pseudo-terminals, which the station opens as
// COMn through links in its work folder's dosdevices.
class SerialSim : public EquipmentSim {
public:
    SerialSim(const SimOptions& options, StationProgress* progress);
    ~SerialSim() override;

protected:
    bool open() override;
    bool send(const SimBox& box) override;
    bool finish() override;

private:
    static constexpr int kWriteTimeoutMs = 15000;
    static constexpr int kFinishTimeoutMs = 5000;

    // How long a streaming scale goes on sending a box's weight after it.
    static constexpr int kStreamMs = 2000;

    bool sendScale(const SimBox& box);
    bool writeScale(const QByteArray& frame);
    bool networkScaleConnected();

    std::unique_ptr<PseudoTerminal> reader_;
    std::unique_ptr<PseudoTerminal> scale_;
    std::unique_ptr<DeviceLink> readerLink_;
    std::unique_ptr<DeviceLink> scaleLink_;
    QTcpServer scaleServer_;
    std::unique_ptr<QTcpSocket> scaleClient_;
};

} // namespace korvo::sim
