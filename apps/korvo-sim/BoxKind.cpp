/*
 * Maps box kinds to their text names and back, and lists the faults that fit an equipment mode.
 * One table serves both directions, so a name that is printed can also be read back. The fault
 * lists decide which kinds FaultMix accepts and in which order it takes them round.
 */
#include "BoxKind.h"

namespace korvo::sim {

namespace {

struct KindName {
    BoxKind kind;
    const char* name;
};

// A kind needs its row here: without one its name comes out empty and no text selects it.
constexpr KindName kNames[] = {
    {BoxKind::Valid, "valid"},
    {BoxKind::Unknown, "unknown"},
    {BoxKind::Used, "used"},
    {BoxKind::Zero, "zero"},
    {BoxKind::Short, "short"},
    {BoxKind::NoLeido, "noleido"},
    {BoxKind::Silent, "silent"},
    {BoxKind::Erro1, "erro1"},
    {BoxKind::Erro2, "erro2"},
    {BoxKind::Erro3, "erro3"},
    {BoxKind::Erro4, "erro4"},
    {BoxKind::Pieces00, "pieces00"},
    {BoxKind::Garbage, "garbage"},
    {BoxKind::GarbageWeight, "garbage-weight"},
    {BoxKind::NulWeight, "nul-weight"},
    {BoxKind::LongReader, "long-reader"},
    {BoxKind::Stream, "stream"},
};

} // namespace

QString BoxKinds::name(BoxKind kind) {
    for (const KindName& entry : kNames) {
        if (entry.kind == kind)
            return QString::fromLatin1(entry.name);
    }
    return {};
}

// Case does not matter, and "valid" is found as well; FaultMix::parse turns that one down itself.
std::optional<BoxKind> BoxKinds::fromName(const QString& name) {
    for (const KindName& entry : kNames) {
        if (name.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0)
            return entry.kind;
    }
    return std::nullopt;
}

QList<BoxKind> BoxKinds::faultsOf(SimMode mode) {
    // "used" comes after other faults so that a run has sent a valid box it can repeat.
    switch (mode) {
    case SimMode::Torfresma:
        return {BoxKind::Unknown, BoxKind::Zero,  BoxKind::Used,  BoxKind::Erro1,
                BoxKind::Erro2,   BoxKind::Erro3, BoxKind::Erro4, BoxKind::Garbage};
    case SimMode::Aplipack:
        return {BoxKind::Unknown, BoxKind::Zero, BoxKind::Used, BoxKind::NoLeido, BoxKind::Garbage};
    case SimMode::Serial:
        return {BoxKind::Unknown,   BoxKind::Zero,       BoxKind::Used,
                BoxKind::Short,     BoxKind::Silent,     BoxKind::GarbageWeight,
                BoxKind::NulWeight, BoxKind::LongReader, BoxKind::Stream};
    case SimMode::Asuan:
        return {BoxKind::Unknown, BoxKind::Zero, BoxKind::Pieces00, BoxKind::Used};
    // No box faults here, so FaultMix::parse refuses a named kind in this mode, even with a count
    // of 0.
    case SimMode::Printer:
        break;
    }
    return {};
}

int BoxKinds::erroNumber(BoxKind kind) {
    switch (kind) {
    case BoxKind::Erro1:
        return 1;
    case BoxKind::Erro2:
        return 2;
    case BoxKind::Erro3:
        return 3;
    case BoxKind::Erro4:
        return 4;
    default:
        return 0;
    }
}

} // namespace korvo::sim
