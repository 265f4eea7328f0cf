#pragma once

#include "SimBox.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace korvo::sim {

// The texts each piece of equipment sends for a box. A value that does not fit its field
// throws korvo::Error: the station would read another box than the one meant.
class StationStringFormat {
public:
    static constexpr int kAsuanDataTags = 32;

    // Product code (9 digits), pre-label (10 digits), "R10", pieces (2 digits), "%", grams, "g".
    static QString stationString(qint64 productCode, qint64 preLabelId, int pieces, qint64 grams);
    // A text that is no box: "LIXO" and a mix of letters, quotes, Windows-1252 letters and
    // control bytes (never CR, LF or "g", so that it is one message), every fourth one longer
    // than any message; the same for the same box.
    static QString garbage(const SimBox& box);
    // The station string, or "ERRO1".."ERRO4".
    static QString torfresmaMessage(const SimBox& box);
    // "AP", id_alfa (7), " ", product (6 digits), pieces (3 digits), " ", kilograms (5 chars);
    // or a message with "NO LEIDO".
    static QString aplipackMessage(const SimBox& box);
    // The station string an Asuan conveyor places in its data tags; throws korvo::Error when it
    // is longer than the tags.
    static QString asuanText(const SimBox& box);
    // The values of the 32 data tags for a text: each character's code in decimal ("48" for
    // '0'), "" after the last one. Throws korvo::Error for a text longer than the tags.
    static QStringList asuanDataValues(const QString& text);
    // The first 25 characters of the station string; 24 for a short read.
    static QString readerText(const SimBox& box);
    // STX, grams as 7 digits, "S", CR.
    static QByteArray scaleString(qint64 grams);
    // What the scale sends for the box: its weight, or for a faulty scale frames with no weight.
    static QByteArray scaleFrame(const SimBox& box);
    // The length of a long-reader box's reader text.
    static constexpr int kLongReaderLength = 1000;
    // Whether the scale weighs the box: not when the reader failed or the pre-label is unknown,
    // since the station opens no weighing window for those.
    static bool weighs(BoxKind kind);

    // The text the mode sends for the box, as printed.
    static QString sentText(SimMode mode, const SimBox& box);
    // Everything the station receives for the box; two boxes that give the same are one box
    // to the station.
    static QString seenByStation(SimMode mode, const SimBox& box);

private:
    static QString digits(qint64 value, int width, const char* field);
    static QString kilograms(qint64 grams);
    static QString variantSuffix(const SimBox& box);
};

} // namespace korvo::sim
