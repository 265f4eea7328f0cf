#pragma once

#include "BoxKind.h"

#include <QList>
#include <QMap>
#include <QString>

namespace korvo::sim {

// How many boxes of each fault a run sends, and where they fall among the valid ones.
class FaultMix {
public:
    // Reads "kind=N,kind=N"; an empty text is no fault. Throws korvo::Error naming what is
    // wrong: an unknown kind, a kind the mode does not have, a count that is not a number.
    static FaultMix parse(const QString& mixText, SimMode mode);

    int total() const;
    int count(BoxKind kind) const { return counts_.value(kind, 0); }

    // The kind of each of `boxes` boxes: the faults spread evenly, the first box valid
    // whenever there is a valid one, faults of one kind kept apart where the mix allows.
    // Throws korvo::Error when the faults outnumber the boxes.
    QList<BoxKind> sequence(int boxes) const;

private:
    QList<BoxKind> faultOrder() const;

    QList<BoxKind> order_; // the mode's faults
    QMap<BoxKind, int> counts_;
};

} // namespace korvo::sim
