#pragma once

#include "SimBox.h"

#include <QList>

#include <optional>

namespace korvo::sim {

// Turns the kinds of a run into boxes: which pre-label, weight and text each one carries.
// Valid boxes take the unused pre-labels in order; a zero, pieces00, short or silent box borrows
// the next unused one without using it up; a used box repeats a pre-label sent earlier as valid
// (or, before any, one with a stock entry). No box gives the station the same text as the box
// before it, which the equipment side would ignore.
class BoxPlan {
public:
    static constexpr qint64 kUnknownPreLabel = 9999999;

    BoxPlan(SimMode mode, QList<PreLabel> unused, QList<PreLabel> stocked);

    // Throws korvo::Error when the pre-labels do not reach for the run.
    QList<SimBox> boxes(const QList<BoxKind>& kinds);

private:
    SimBox validBox(int number);
    SimBox faultBox(BoxKind kind, int number);
    std::optional<SimBox> candidate(BoxKind kind, int number, int variant) const;
    const PreLabel& borrowed(int offset, int number) const;
    PreLabel unknownPreLabel() const;

    SimMode mode_;
    QList<PreLabel> unused_;
    QList<PreLabel> stocked_;
    int boxCount_ = 0;
    int nextUnused_ = 0;
    QList<PreLabel> sentValid_;
    QString lastSeen_;
};

} // namespace korvo::sim
