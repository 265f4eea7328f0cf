#pragma once

#include <QStringList>

namespace korvo::sim {

// The station's replies to a Torfresma box, "200: ..." and "400: ...", come without a
// terminator; two sent close together may arrive in one read.
class TorfresmaReplies {
public:
    // The replies in received text: it is cut before every "200: " or "400: " that does not
    // continue a number (an error text may hold "ERROR_0200: "); the replies have no terminator, so
    // the second follows the first's last letter directly.
    static QStringList split(const QString& received);
};

} // namespace korvo::sim
