/*
 * Finds where each reply starts and cuts the text there, keeping every character of the pieces
 * except those that are only blanks.
 */
#include "TorfresmaReplies.h"

#include <QRegularExpression>

namespace korvo::sim {

QStringList TorfresmaReplies::split(const QString& received) {
    static const QRegularExpression start(QStringLiteral("(?<![0-9])[24]00: "));
    QList<qsizetype> cuts;
    QRegularExpressionMatchIterator it = start.globalMatch(received);
    while (it.hasNext()) {
        const qsizetype at = it.next().capturedStart();
        // A match at 0 needs no cut; text before a later first match becomes a piece of its own.
        if (at > 0)
            cuts.append(at);
    }
    cuts.append(received.size());
    QStringList replies;
    qsizetype from = 0;
    for (const qsizetype cut : cuts) {
        const QString part = received.mid(from, cut - from);
        if (!part.trimmed().isEmpty())
            replies.append(part);
        from = cut;
    }
    return replies;
}

} // namespace korvo::sim
