#pragma once

#include <QString>

namespace korvo::labels {

// Printer port names as the plant writes them, on this platform: "LPTn" and "COMn" are the links
// <work folder>/dosdevices/lptn and comn when they exist, else /dev/lp<n-1> and /dev/ttyS<n-1>;
// "PRN" is LPT1; "tcp://host:port" is a network printer; anything else is a file or device path.
class PortaImpressora {
public:
    static bool ehRede(const QString& porta);
    // The path a port name is written to.
    static QString caminho(const QString& porta);
    // The local work folder, with its sub-folder name; created when missing.
    static QString pastaTrabalho();
};

} // namespace korvo::labels
