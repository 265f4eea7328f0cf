#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

namespace korvo::db {

// A statement with its named parameters turned into positional '?' markers.
struct ParsedSql {
    QString text;            // positional form, "::" turned into ":"
    QStringList names;       // parameter name per marker, in order, as written
    QSet<QString> quotedIds; // identifiers written in double quotes (their case is kept)
    // qHash of text, set by parse(): a backend's caches find the statement without hashing
    // its text again at every run (0: not computed).
    size_t hash = 0;

    // Named parameters (":name"; "::" is a literal colon; nothing inside quotes or comments).
    static ParsedSql parse(const QString& sql);
};

} // namespace korvo::db
