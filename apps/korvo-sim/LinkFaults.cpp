/*
 * Takes the faults of the connection out of a fault mix and decides which boxes they hit. parse
 * keeps its own kinds and hands the other items back as text in the same form. hits works from the
 * counts and box numbers alone, so the same mix and run length give the same boxes.
 */
#include "LinkFaults.h"

#include "platform/Error.h"

#include <QStringList>

namespace korvo::sim {

namespace {

// The index is the kind's number, so the order must follow LinkFaults::Kind.
const char* const kNames[LinkFaults::KindCount] = {"split", "burst", "idle-client", "drop-link"};

int kindOf(const QString& name) {
    for (int k = 0; k < LinkFaults::KindCount; ++k)
        if (name.compare(QLatin1String(kNames[k]), Qt::CaseInsensitive) == 0)
            return k;
    return -1;
}

bool modeHas(SimMode mode, int kind) {
    if (mode == SimMode::Torfresma)
        return true;
    return mode == SimMode::Aplipack && kind != LinkFaults::IdleClient;
}

} // namespace

bool LinkFaults::isLinkFault(const QString& name) {
    return kindOf(name.trimmed()) >= 0;
}

LinkFaults LinkFaults::parse(const QString& mixText, SimMode mode, QString& rest) {
    LinkFaults faults;
    QStringList others;
    for (const QString& rawItem : mixText.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString item = rawItem.trimmed();
        const QString name = item.section(QLatin1Char('='), 0, 0).trimmed();
        const int kind = kindOf(name);
        if (kind < 0) {
            others.append(item);
            continue;
        }
        if (!modeHas(mode, kind))
            throw Error(
                QStringLiteral("fault kind \"%1\" does not exist for this equipment").arg(name));
        bool ok = false;
        // Everything after the first equals sign is read, so "split=1=2" fails instead of counting
        // as 1.
        const int count = item.section(QLatin1Char('='), 1).trimmed().toInt(&ok);
        if (!item.contains(QLatin1Char('=')) || !ok || count < 0)
            throw Error(QStringLiteral("fault \"%1\" needs a whole count of 0 or more").arg(item));
        faults.counts_[kind] = count;
    }
    rest = others.join(QLatin1Char(','));
    return faults;
}

bool LinkFaults::hits(Kind kind, int number, int boxes) const {
    const qint64 k = qMin(counts_[kind], boxes);
    if (k <= 0 || boxes <= 0)
        return false;
    // Box n is hit when the running share k*n/boxes steps up at it; each kind starts a few
    // boxes later than the one before, so that two kinds seldom fall on the same box.
    const qint64 n = (number - 1 + 3 * kind) % boxes + 1;
    // With a count of 2 in 10 boxes, kind 0 hits boxes 5 and 10, and kind 1 hits boxes 2 and 7.
    // Capping k at the box count keeps each step to 1 at most, so the hits add up to k.
    return k * n / boxes != k * (n - 1) / boxes;
}

} // namespace korvo::sim
