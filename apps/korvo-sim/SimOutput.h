#pragma once

#include <QString>

namespace korvo::sim {

// The simulator's two outputs: one machine-readable line per event on stdout, flushed at once
// so that a test or a technician's script sees it as it happens; notes and errors on stderr.
class SimOutput {
public:
    static void line(const QString& text);
    static void note(const QString& text);
};

} // namespace korvo::sim
