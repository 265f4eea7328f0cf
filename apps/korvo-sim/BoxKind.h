#pragma once

#include "SimMode.h"

#include <QList>
#include <QString>

#include <optional>

namespace korvo::sim {

// What a simulated box is: a valid one or one of the faults a line produces.
enum class BoxKind {
    Valid,
    Unknown,  // a pre-label that does not exist
    Used,     // a pre-label that already has its stock entry
    Zero,     // a valid pre-label weighed at 0 g
    Pieces00, // Asuan: a valid pre-label with the piece count "00"
    Short,    // serial: a reader text one character short
    NoLeido,  // Aplipack: the equipment did not read the pre-label
    Silent,   // serial: a valid reader text and no scale reading
    Erro1,    // Torfresma: the equipment's own error messages
    Erro2,
    Erro3,
    Erro4,
    Garbage,       // Torfresma, Aplipack: a text that is no box (odd bytes, quotes, overlong)
    GarbageWeight, // serial: a valid reader text; the scale sends frames that hold no weight
    NulWeight,     // serial: a valid reader text; the scale's weight field is NUL bytes
    LongReader,    // serial: a reader text far longer than any message
    Stream         // serial: a valid box whose scale goes on sending its weight afterwards
};

class BoxKinds {
public:
    static QString name(BoxKind kind);
    static std::optional<BoxKind> fromName(const QString& name);
    // The faults a mode can produce, in the order a fault mix takes them round.
    static QList<BoxKind> faultsOf(SimMode mode);
    // 1 to 4 for Erro1 to Erro4, else 0.
    static int erroNumber(BoxKind kind);
};

} // namespace korvo::sim
