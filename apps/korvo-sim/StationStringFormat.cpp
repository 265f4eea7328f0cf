/*
 * Builds the texts and scale frames that a simulated box sends, and the text the station should
 * see for it. sentText() picks the message by mode; the serial and Asuan texts and the regular
 * Torfresma one share stationString(), while Aplipack has its own layout. The functions keep no
 * state and depend only on their arguments, so seenByStation() can rebuild exactly what was sent.
 * A value that does not fit its field throws instead of being cut.
 */
#include "StationStringFormat.h"

#include "platform/AnsiCodec.h"
#include "platform/Error.h"

#include <iterator>

namespace korvo::sim {

namespace {

// The fixed part of stationString(), 9 + 10 + 3 + 2 + 1 characters up to and including the "%", so
// the reader text carries no weight.
constexpr int kReaderTextLength = 25;
constexpr int kAplipackIdLength = 7;
constexpr int kAplipackWeightLength = 5;

} // namespace

// Refuses a value that is too wide, since an extra digit would shift every field after it: 45 at
// width 10 gives "0000000045", 100 at width 2 throws.
QString StationStringFormat::digits(qint64 value, int width, const char* field) {
    const QString text = QString::number(value);
    if (value < 0 || text.size() > width)
        throw Error(QStringLiteral("%1 %2 does not fit %3 digits")
                        .arg(QString::fromLatin1(field), text)
                        .arg(width));
    return text.rightJustified(width, QLatin1Char('0'));
}

// Product 123, pre-label 45, 6 pieces and 20800 g give "0000001230000000045R1006%20800g". The
// weight is the one field without a fixed width, so the total length varies with it and its sign
// needs a check of its own.
QString StationStringFormat::stationString(qint64 productCode, qint64 preLabelId, int pieces,
                                           qint64 grams) {
    if (grams < 0)
        throw Error(QStringLiteral("weight %1 g is negative").arg(grams));
    return digits(productCode, 9, "product code") + digits(preLabelId, 10, "pre-label") +
           QStringLiteral("R10") + digits(pieces, 2, "piece count") + QLatin1Char('%') +
           QString::number(grams) + QLatin1Char('g');
}

// Variant 0 adds nothing and variant 1 adds " 2", so repeated messages of one kind differ.
QString StationStringFormat::variantSuffix(const SimBox& box) {
    return box.variant == 0 ? QString() : QStringLiteral(" %1").arg(box.variant + 1);
}

QString StationStringFormat::garbage(const SimBox& box) {
    static const QString alfabeto =
        QStringLiteral("ABCDEFHIJKLMNOPQRSTUVWXYZabcdefhijkmnopqrstuvwxyz"
                       "0123456789 '\";-%&<>()ÇçÃãÉéÕõÍí€ºª");
    const QChar controles[] = {QChar(0), QChar(1), QChar(2),  QChar(3),
                               QChar(7), QChar(9), QChar(27), QChar(127)};
    // The seed comes from the box alone, so the same box yields the same garbage on each call. The
    // unsigned arithmetic wraps by design, and the shift drops the low bits, which repeat soonest
    // in such a generator.
    quint32 semente = static_cast<quint32>(box.number * 7919 + box.variant * 104729 + 17);
    const auto proximo = [&semente] {
        semente = semente * 1664525u + 1013904223u;
        return semente >> 8;
    };
    // Every fourth box gets a long text of 300 to 599 characters, the others 5 to 64, the "LIXO"
    // prefix included.
    const int tamanho = box.number % 4 == 0 ? 300 + static_cast<int>(proximo() % 300)
                                            : 5 + static_cast<int>(proximo() % 60);
    QString texto = QStringLiteral("LIXO");
    while (texto.size() < tamanho) {
        const quint32 r = proximo();
        // About one character in ten is a control character. r / 10 picks the index because r % 10
        // has already decided the branch.
        texto += r % 10 == 0 ? controles[(r / 10) % std::size(controles)]
                             : alfabeto.at((r / 10) % alfabeto.size());
    }
    return texto;
}

QString StationStringFormat::torfresmaMessage(const SimBox& box) {
    if (box.kind == BoxKind::Garbage)
        return garbage(box);
    if (const int erro = BoxKinds::erroNumber(box.kind))
        return QStringLiteral("ERRO%1").arg(erro) + variantSuffix(box);
    return stationString(box.preLabel.productCode, box.preLabel.id, box.pieces, box.weightGrams);
}

// Two decimals with a "." in five characters ("20.80"); one decimal from 100 kg on.
QString StationStringFormat::kilograms(qint64 grams) {
    if (grams < 0)
        throw Error(QStringLiteral("weight %1 g is negative").arg(grams));
    // Rounds to the nearest 10 g: 20800 g becomes 2080 and "20.80", while 99995 g becomes
    // "100.00", one character too long.
    const qint64 hundredths = (grams + 5) / 10;
    QString text = QStringLiteral("%1.%2")
                       .arg(hundredths / 100)
                       .arg(hundredths % 100, 2, 10, QLatin1Char('0'));
    if (text.size() > kAplipackWeightLength) {
        // Rounded again from the grams, not from the hundredths, to avoid rounding twice: 100045 g
        // gives "100.0", where going through 10005 hundredths would give "100.1". From 999950 g on
        // even this form is too long and throws.
        const qint64 tenths = (grams + 50) / 100;
        text = QStringLiteral("%1.%2").arg(tenths / 10).arg(tenths % 10);
    }
    if (text.size() > kAplipackWeightLength)
        throw Error(QStringLiteral("weight %1 g does not fit the Aplipack message").arg(grams));
    return text.rightJustified(kAplipackWeightLength, QLatin1Char('0'));
}

// A regular message has 25 characters: 2 + 7 + 1 + 6 + 3 + 1 + 5. The product code has 6 digits
// here against 9 in stationString(), so a code can fit one and fail the other.
QString StationStringFormat::aplipackMessage(const SimBox& box) {
    if (box.kind == BoxKind::NoLeido)
        return QStringLiteral("AP NO LEIDO") + variantSuffix(box);
    if (box.kind == BoxKind::Garbage)
        return garbage(box);
    const QString& idAlfa = box.preLabel.idAlfa;
    if (idAlfa.size() != kAplipackIdLength)
        throw Error(QStringLiteral("pre-label %1 has id_alfa \"%2\", not 7 characters")
                        .arg(box.preLabel.id)
                        .arg(idAlfa));
    return QStringLiteral("AP") + idAlfa + QLatin1Char(' ') +
           digits(box.preLabel.productCode, 6, "product code") + digits(box.pieces, 3, "pieces") +
           QLatin1Char(' ') + kilograms(box.weightGrams);
}

// Checked here too, so that a run whose box would not fit fails before anything is sent.
QString StationStringFormat::asuanText(const SimBox& box) {
    const QString text =
        stationString(box.preLabel.productCode, box.preLabel.id, box.pieces, box.weightGrams);
    asuanDataValues(text);
    return text;
}

QStringList StationStringFormat::asuanDataValues(const QString& text) {
    if (text.size() > kAsuanDataTags)
        throw Error(QStringLiteral("\"%1\" has %2 characters, more than the %3 data tags")
                        .arg(text)
                        .arg(text.size())
                        .arg(kAsuanDataTags));
    const QByteArray codes = AnsiCodec::encode(text);
    QStringList values;
    for (const char code : codes)
        values.append(QString::number(static_cast<unsigned char>(code)));
    while (values.size() < kAsuanDataTags)
        values.append(QString());
    return values;
}

QString StationStringFormat::readerText(const SimBox& box) {
    const QString text =
        stationString(box.preLabel.productCode, box.preLabel.id, box.pieces, box.weightGrams)
            .left(kReaderTextLength);
    // The long text is filled up with "7" to kLongReaderLength; the short one loses its final "%".
    if (box.kind == BoxKind::LongReader)
        return text + QString(kLongReaderLength - kReaderTextLength, QLatin1Char('7'));
    return box.kind == BoxKind::Short ? text.left(kReaderTextLength - 1) : text;
}

QByteArray StationStringFormat::scaleString(qint64 grams) {
    // STX, seven digits, "S" and a carriage return, ten bytes in all: 20800 g is sent with the
    // digits "0020800".
    return QByteArray("\x02") + AnsiCodec::encode(digits(grams, 7, "weight in grams")) +
           QByteArray("S\r");
}

bool StationStringFormat::weighs(BoxKind kind) {
    return kind == BoxKind::Valid || kind == BoxKind::Used || kind == BoxKind::Zero ||
           kind == BoxKind::Stream || kind == BoxKind::GarbageWeight || kind == BoxKind::NulWeight;
}

QByteArray StationStringFormat::scaleFrame(const SimBox& box) {
    switch (box.kind) {
    case BoxKind::GarbageWeight:
        // The literal is split because a hex escape takes in all hex digits that follow, and
        // "ABCDEF" would become part of it.
        return QByteArray("\x02"
                          "ABCDEFGS\r");
    case BoxKind::NulWeight:
        // The NUL bytes come from the count-and-fill constructor, as a C string would end at the
        // first one.
        return QByteArray("\x02", 1) + QByteArray(7, '\0') + QByteArray("S\r");
    default:
        return scaleString(box.weightGrams);
    }
}

QString StationStringFormat::sentText(SimMode mode, const SimBox& box) {
    switch (mode) {
    case SimMode::Torfresma:
        return torfresmaMessage(box);
    case SimMode::Aplipack:
        return aplipackMessage(box);
    case SimMode::Serial:
        return readerText(box);
    case SimMode::Asuan:
        return asuanText(box);
    case SimMode::Printer:
        break;
    }
    return {};
}

QString StationStringFormat::seenByStation(SimMode mode, const SimBox& box) {
    QString text = sentText(mode, box);
    // In serial mode the weight arrives from the scale, so its frame follows the reader text for
    // the kinds that are weighed.
    if (mode == SimMode::Serial && weighs(box.kind))
        text += AnsiCodec::decode(scaleFrame(box));
    return text;
}

} // namespace korvo::sim
