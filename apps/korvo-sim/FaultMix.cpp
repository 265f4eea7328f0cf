/*
 * Reads a fault mix and lays it out over a run. parse checks the items against the kinds of the
 * mode and keeps a count for each kind named. sequence fills the run with valid boxes and then
 * puts the faults in at even steps, in the order faultOrder gives.
 */
#include "FaultMix.h"

#include "platform/Error.h"

namespace korvo::sim {

FaultMix FaultMix::parse(const QString& mixText, SimMode mode) {
    FaultMix mix;
    mix.order_ = BoxKinds::faultsOf(mode);
    const QStringList items = mixText.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& rawItem : items) {
        const QString item = rawItem.trimmed();
        const int equals = item.indexOf(QLatin1Char('='));
        // Refuses an item without an equals sign, and also one such as "=3" that has no name.
        if (equals <= 0)
            throw Error(QStringLiteral("fault \"%1\" is not kind=count").arg(item));
        const QString name = item.left(equals).trimmed();
        const std::optional<BoxKind> kind = BoxKinds::fromName(name);
        if (!kind || *kind == BoxKind::Valid)
            throw Error(QStringLiteral("unknown fault kind \"%1\"").arg(name));
        if (!mix.order_.contains(*kind))
            throw Error(QStringLiteral("fault kind \"%1\" does not exist for this equipment")
                            .arg(BoxKinds::name(*kind)));
        if (mix.counts_.contains(*kind))
            throw Error(QStringLiteral("fault kind \"%1\" is given twice").arg(name));
        bool ok = false;
        const int count = item.mid(equals + 1).trimmed().toInt(&ok);
        if (!ok || count < 0)
            throw Error(QStringLiteral("fault \"%1\" needs a whole count of 0 or more").arg(item));
        // A count of 0 is stored too, so naming that kind again still counts as given twice.
        mix.counts_.insert(*kind, count);
    }
    return mix;
}

int FaultMix::total() const {
    int sum = 0;
    for (const int count : counts_)
        sum += count;
    return sum;
}

// The faults taken round the mode's kinds in turn, so that equal kinds stand apart.
QList<BoxKind> FaultMix::faultOrder() const {
    QMap<BoxKind, int> left = counts_;
    QList<BoxKind> faults;
    // Ends because parse lets in only kinds found in order_. In serial mode "used=1,zero=2" gives
    // zero, used, zero.
    while (faults.size() < total()) {
        for (const BoxKind kind : order_) {
            if (left.value(kind) > 0) {
                faults.append(kind);
                --left[kind];
            }
        }
    }
    return faults;
}

QList<BoxKind> FaultMix::sequence(int boxes) const {
    const int faults = total();
    if (faults > boxes)
        throw Error(QStringLiteral("the fault mix has %1 boxes, more than the %2 to send")
                        .arg(faults)
                        .arg(boxes));
    QList<BoxKind> kinds(boxes, BoxKind::Valid);
    const QList<BoxKind> order = faultOrder();
    // With 3 faults in 10 boxes the positions are 10/4, 20/4 and 30/4, cut to 2, 5 and 7 and
    // counted from 0. With fewer faults than boxes the first is at least 1, which keeps box 1
    // valid.
    for (int j = 0; j < faults; ++j) {
        // Fault j sits at the (j+1)-th of faults+1 equal steps through the run; with fewer
        // faults than boxes the steps are at least one box long, so no two land together.
        const qint64 position =
            faults == boxes ? j : static_cast<qint64>(j + 1) * boxes / (faults + 1);
        kinds[position] = order.at(j);
    }
    return kinds;
}

} // namespace korvo::sim
