#pragma once

#include "SimMode.h"

#include <QList>
#include <QString>

namespace korvo::sim {

// How the link itself misbehaves during a run, beside the boxes' own faults: boxes sent in
// several segments (split), a box sent in one segment with the next (burst), connections that
// open and never speak (idle-client), the link closed right after a box, before its answer
// (drop-link).
class LinkFaults {
public:
    enum Kind { Split, Burst, IdleClient, DropLink, KindCount };

    static bool isLinkFault(const QString& name);
    // Reads the link faults of a "kind=N,..." text, leaving the other items in rest. Throws
    // korvo::Error for a link fault the mode does not have or a bad count.
    static LinkFaults parse(const QString& mixText, SimMode mode, QString& rest);

    int count(Kind kind) const { return counts_[kind]; }
    // Whether box `number` (1-based) of `boxes` takes the fault: the count spread evenly.
    bool hits(Kind kind, int number, int boxes) const;

private:
    int counts_[KindCount] = {};
};

} // namespace korvo::sim
