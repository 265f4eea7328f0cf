/*
 * Builds the boxes of a run one after another, since each depends on what went before. Valid boxes
 * move the index of the next unused pre-label on; faults read from that index without moving it.
 * The text the station would see is kept after each box, and a fault tries variant after variant
 * until its own text differs from it. Pre-labels sent as valid are remembered for used boxes to
 * repeat.
 */
#include "BoxPlan.h"

#include "StationStringFormat.h"
#include "platform/Error.h"

namespace korvo::sim {

namespace {

// Far more variants than any run needs to set a fault apart from the box before it.
constexpr int kMaxVariants = 1000;
// Grams added per variant: after an unknown box at 5000 g, the next one can go out at 5010 g.
constexpr qint64 kUnknownWeightStep = 10;

} // namespace

BoxPlan::BoxPlan(SimMode mode, QList<PreLabel> unused, QList<PreLabel> stocked)
    : mode_(mode), unused_(std::move(unused)), stocked_(std::move(stocked)) {}

QList<SimBox> BoxPlan::boxes(const QList<BoxKind>& kinds) {
    boxCount_ = static_cast<int>(kinds.size());
    QList<SimBox> result;
    for (int i = 0; i < kinds.size(); ++i) {
        const int number = i + 1;
        // A streaming scale's box is a valid box: it uses its pre-label up.
        const bool valida = kinds.at(i) == BoxKind::Valid || kinds.at(i) == BoxKind::Stream;
        SimBox box = valida ? validBox(number) : faultBox(kinds.at(i), number);
        // validBox marks the box as Valid, so a Stream box gets its own kind back before its text
        // is worked out.
        box.kind = kinds.at(i);
        lastSeen_ = StationStringFormat::seenByStation(mode_, box);
        result.append(box);
    }
    return result;
}

// Offset 0 is the pre-label the next valid box will take; running past the end throws instead of
// starting over.
const PreLabel& BoxPlan::borrowed(int offset, int number) const {
    const int index = nextUnused_ + offset;
    if (index >= unused_.size())
        throw Error(QStringLiteral("not enough unused pre-labels on the line: %1 found, and box %2 "
                                   "of %3 needs one more")
                        .arg(unused_.size())
                        .arg(number)
                        .arg(boxCount_));
    return unused_.at(index);
}

SimBox BoxPlan::validBox(int number) {
    SimBox box;
    box.number = number;
    box.kind = BoxKind::Valid;
    box.preLabel = borrowed(0, number);
    box.weightGrams = box.preLabel.grossGrams;
    // borrowed has thrown by now if none was left, so the index never goes beyond the size of the
    // list.
    ++nextUnused_;
    sentValid_.append(box.preLabel);
    return box;
}

SimBox BoxPlan::faultBox(BoxKind kind, int number) {
    // With nextUnused_ at 3, a zero box takes index 3; a second one right after it that would read
    // the same takes index 4.
    for (int variant = 0; variant < kMaxVariants; ++variant) {
        const std::optional<SimBox> box = candidate(kind, number, variant);
        if (!box)
            break;
        if (StationStringFormat::seenByStation(mode_, *box) != lastSeen_)
            return *box;
    }
    if (kind == BoxKind::Used)
        throw Error(QStringLiteral("box %1 is to be a used pre-label, but no valid box was sent "
                                   "before the one just before it and no pre-label of the line "
                                   "has a stock entry")
                        .arg(number));
    throw Error(QStringLiteral("box %1 (%2) cannot be told apart from the box before it")
                    .arg(number)
                    .arg(BoxKinds::name(kind)));
}

// The product of an unknown pre-label is a real one, so that only the pre-label is wrong.
PreLabel BoxPlan::unknownPreLabel() const {
    PreLabel label;
    // Once all unused pre-labels are taken, the last of them still lends its product.
    if (!unused_.isEmpty())
        label = unused_.at(qMin(nextUnused_, static_cast<int>(unused_.size()) - 1));
    else if (!stocked_.isEmpty())
        label = stocked_.first();
    else
        throw Error(QStringLiteral("the line has no pre-label to take a product from"));
    label.id = kUnknownPreLabel;
    label.idAlfa = QStringLiteral("ZZ99999");
    return label;
}

std::optional<SimBox> BoxPlan::candidate(BoxKind kind, int number, int variant) const {
    SimBox box;
    box.number = number;
    box.kind = kind;
    switch (kind) {
    case BoxKind::Unknown:
        box.preLabel = unknownPreLabel();
        box.weightGrams = box.preLabel.grossGrams + variant * kUnknownWeightStep;
        break;
    case BoxKind::Used: {
        // Sent pre-labels come first, then stocked ones: with 2 sent, variants 0 and 1 repeat
        // those and variant 2 is stocked_.at(0). Past both lists the empty result ends the search
        // in faultBox.
        const int index = variant;
        if (index < sentValid_.size())
            box.preLabel = sentValid_.at(index);
        else if (index - sentValid_.size() < stocked_.size())
            box.preLabel = stocked_.at(index - sentValid_.size());
        else
            return std::nullopt;
        box.weightGrams = box.preLabel.grossGrams;
        break;
    }
    case BoxKind::Zero:
        box.preLabel = borrowed(variant, number);
        box.weightGrams = 0;
        break;
    case BoxKind::Pieces00:
        box.preLabel = borrowed(variant, number);
        box.weightGrams = box.preLabel.grossGrams;
        box.pieces = 0;
        break;
    case BoxKind::Short:
    case BoxKind::Silent:
    case BoxKind::GarbageWeight:
    case BoxKind::NulWeight:
    case BoxKind::LongReader:
        box.preLabel = borrowed(variant, number);
        box.weightGrams = box.preLabel.grossGrams;
        break;
    default: // messages without a pre-label
        // With no pre-label to change, the variant number is what is left to make two texts
        // differ.
        box.variant = variant;
        break;
    }
    return box;
}

} // namespace korvo::sim
