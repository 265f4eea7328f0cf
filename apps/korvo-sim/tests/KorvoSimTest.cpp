// The simulator's texts, fault mix, pre-label choice and command line: what a station under
// commissioning receives depends on them box by box.

#include "BoxPlan.h"
#include "BoxSource.h"
#include "FaultMix.h"
#include "LinkFaults.h"
#include "SimOptions.h"
#include "StationStringFormat.h"
#include "TorfresmaReplies.h"
#include "hostdb/EmbeddedDatabase.h"
#include "platform/Error.h"
#include "platform/db/Connection.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace korvo::sim;

namespace {

// The alphanumeric id is "PE" and the last five digits of the id, padded with zeros: 30001 gives
// "PE30001" and 1 gives "PE00001". That makes the 7 characters the Aplipack field takes.
PreLabel preLabel(qint64 id, qint64 productCode = 100101, qint64 grossGrams = 20800) {
    return {id, QStringLiteral("PE%1").arg(id % 100000, 5, 10, QLatin1Char('0')), productCode,
            grossGrams};
}

// Builds a box for the text tests without going through a plan; its number is left as SimBox sets
// it, so tests that depend on the number set it themselves.
SimBox box(BoxKind kind, const PreLabel& label, qint64 grams, int variant = 0, int pieces = 4) {
    SimBox b;
    b.kind = kind;
    b.preLabel = label;
    b.weightGrams = grams;
    b.variant = variant;
    b.pieces = pieces;
    return b;
}

// Ids run up from 30001 while products repeat in threes: the first three labels get 100101, 100102
// and 100100, with 20100, 20200 and 20300 g. Neighbours therefore differ in id, product and
// weight.
QList<PreLabel> preLabels(int count) {
    QList<PreLabel> labels;
    for (int i = 1; i <= count; ++i)
        labels.append(preLabel(30000 + i, 100100 + i % 3, 20000 + i * 100));
    return labels;
}

// A kind that never occurs is not in the map, and value() then gives 0 for it.
QMap<BoxKind, int> countKinds(const QList<BoxKind>& kinds) {
    QMap<BoxKind, int> counts;
    for (const BoxKind kind : kinds)
        ++counts[kind];
    return counts;
}

// ---------------------------------------------------------------------------------------------
// Texts

struct TextCase {
    // Shown when the case fails, since all cases run through one loop.
    const char* name;
    SimMode mode;
    SimBox box;
    QString expected;
};

// The expected texts are written out whole so that a shifted field shows.
// "0001001010000030001R1004%20800g" is product 000100101, pre-label 0000030001, "R10", 04 pieces
// and 20800 g. "APPE30001 100101004 20.80" is "AP", PE30001, product 100101, 004 pieces and
// kilograms. The kilograms keep five characters: 20855 g rounds up to 20.86, and 123450 g gives up
// a decimal to become 123.5. A repeated error text gets a suffix, so variant 1 reads "ERRO1 2".
TEST(StationStringFormat, TextsOfEachEquipment) {
    const PreLabel p = preLabel(30001);
    const PreLabel light = preLabel(30002, 100103, 9500);
    const TextCase cases[] = {
        {"torfresma valid", SimMode::Torfresma, box(BoxKind::Valid, p, 20800),
         QStringLiteral("0001001010000030001R1004%20800g")},
        {"torfresma zero", SimMode::Torfresma, box(BoxKind::Zero, p, 0),
         QStringLiteral("0001001010000030001R1004%0g")},
        {"torfresma erro3", SimMode::Torfresma, box(BoxKind::Erro3, {}, 0),
         QStringLiteral("ERRO3")},
        {"torfresma erro1 again", SimMode::Torfresma, box(BoxKind::Erro1, {}, 0, 1),
         QStringLiteral("ERRO1 2")},
        {"aplipack valid", SimMode::Aplipack, box(BoxKind::Valid, p, 20800),
         QStringLiteral("APPE30001 100101004 20.80")},
        {"aplipack under ten kilograms", SimMode::Aplipack, box(BoxKind::Valid, light, 9500),
         QStringLiteral("APPE30002 100103004 09.50")},
        {"aplipack rounds to ten grams", SimMode::Aplipack, box(BoxKind::Valid, p, 20855),
         QStringLiteral("APPE30001 100101004 20.86")},
        {"aplipack over a hundred kilograms", SimMode::Aplipack, box(BoxKind::Valid, p, 123450),
         QStringLiteral("APPE30001 100101004 123.5")},
        {"aplipack zero", SimMode::Aplipack, box(BoxKind::Zero, p, 0),
         QStringLiteral("APPE30001 100101004 00.00")},
        {"aplipack no read", SimMode::Aplipack, box(BoxKind::NoLeido, {}, 0),
         QStringLiteral("AP NO LEIDO")},
        {"serial reader", SimMode::Serial, box(BoxKind::Valid, p, 20800),
         QStringLiteral("0001001010000030001R1004%")},
        {"serial short read", SimMode::Serial, box(BoxKind::Short, p, 20800),
         QStringLiteral("0001001010000030001R1004")},
        {"asuan valid", SimMode::Asuan, box(BoxKind::Valid, p, 20800),
         QStringLiteral("0001001010000030001R1004%20800g")},
        {"asuan pieces 00", SimMode::Asuan, box(BoxKind::Pieces00, p, 20800, 0, 0),
         QStringLiteral("0001001010000030001R1000%20800g")},
        {"asuan zero", SimMode::Asuan, box(BoxKind::Zero, p, 0),
         QStringLiteral("0001001010000030001R1004%0g")},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(StationStringFormat::sentText(c.mode, c.box), c.expected) << c.name;
}

// Checks both ends of the tag list: a short text leaves the rest empty, and a text of exactly 32
// characters leaves none.
TEST(StationStringFormat, AsuanDataTagsHoldOneCharacterCodeEachAndEmptyAfterTheText) {
    const QStringList values = StationStringFormat::asuanDataValues(QStringLiteral("09R%g"));
    ASSERT_EQ(values.size(), StationStringFormat::kAsuanDataTags);
    // The sixth value is included to show that the emptiness starts directly after the last
    // character.
    EXPECT_EQ(values.mid(0, 6),
              (QStringList{QStringLiteral("48"), QStringLiteral("57"), QStringLiteral("82"),
                           QStringLiteral("37"), QStringLiteral("103"), QString()}));
    // Five characters leave 27 of the 32 tags empty.
    EXPECT_EQ(values.count(QString()), StationStringFormat::kAsuanDataTags - 5);
    EXPECT_EQ(StationStringFormat::asuanDataValues(QString(32, QLatin1Char('A'))).last(),
              QStringLiteral("65"));
    EXPECT_THROW(StationStringFormat::asuanDataValues(QString(33, QLatin1Char('A'))), korvo::Error);
    // 999999 g is the heaviest box whose station string fills the 32 tags.
    EXPECT_NO_THROW(StationStringFormat::asuanText(box(BoxKind::Valid, preLabel(1), 999999)));
    // The fixed part takes 9 + 10 + 3 + 2 + 1 + 1 = 26 characters, which leaves six for the grams;
    // a seventh digit makes 33.
    EXPECT_THROW(StationStringFormat::asuanText(box(BoxKind::Valid, preLabel(1), 1000000)),
                 korvo::Error);
}

TEST(StationStringFormat, ScaleReadingIsStxSevenDigitsSCr) {
    // The literals are split after "\x02" because a hex escape takes in every hex digit that
    // follows; joined, the leading digits of the weight would become part of the escape.
    EXPECT_EQ(StationStringFormat::scaleString(20800), QByteArray("\x02"
                                                                  "0020800S\r"));
    EXPECT_EQ(StationStringFormat::scaleString(0), QByteArray("\x02"
                                                              "0000000S\r"));
    // Eight digits, one more than the field holds.
    EXPECT_THROW(StationStringFormat::scaleString(10000000), korvo::Error);
}

// Each value is too long or too short for its field: ten digits for a 9-digit product, eleven for
// a 10-digit pre-label, seven for Aplipack's 6-digit product. Cutting or padding them would name
// another box.
TEST(StationStringFormat, ValuesThatDoNotFitTheirFieldAreRefused) {
    EXPECT_THROW(StationStringFormat::stationString(1234567890, 1, 4, 1000), korvo::Error);
    EXPECT_THROW(StationStringFormat::stationString(1, 12345678901, 4, 1000), korvo::Error);
    EXPECT_THROW(
        StationStringFormat::aplipackMessage(box(BoxKind::Valid, preLabel(1, 1234567), 1000)),
        korvo::Error);
    PreLabel noAlfa = preLabel(1);
    // Three characters where the field needs seven; too short is refused as well, since the fields
    // after it would shift.
    noAlfa.idAlfa = QStringLiteral("PE1");
    EXPECT_THROW(StationStringFormat::aplipackMessage(box(BoxKind::Valid, noAlfa, 1000)),
                 korvo::Error);
}

// The valid and the silent box share pre-label, pieces and weight, so the difference the station
// sees can only come from the scale. A zero box is still weighed: a weight of zero is a reading,
// not a missing one.
TEST(StationStringFormat, OnlyBoxesTheStationWeighsGetAScaleReading) {
    const PreLabel p = preLabel(30001);
    EXPECT_NE(StationStringFormat::seenByStation(SimMode::Serial, box(BoxKind::Valid, p, 20800)),
              StationStringFormat::seenByStation(SimMode::Serial, box(BoxKind::Silent, p, 20800)));
    EXPECT_FALSE(StationStringFormat::weighs(BoxKind::Unknown));
    EXPECT_FALSE(StationStringFormat::weighs(BoxKind::Short));
    EXPECT_TRUE(StationStringFormat::weighs(BoxKind::Zero));
}

// ---------------------------------------------------------------------------------------------
// Torfresma replies

TEST(TorfresmaReplies, RepliesReadTogetherAreCutApart) {
    // The three cases are a single reply, two joined without any separator, and a code inside an
    // error text.
    const QString ok = QStringLiteral("200: Transação OK");
    const QString refused = QStringLiteral("400: ERROR_9992: Falha na etiqueta");
    EXPECT_EQ(TorfresmaReplies::split(ok), QStringList{ok});
    EXPECT_EQ(TorfresmaReplies::split(ok + refused), (QStringList{ok, refused}));
    // The first "400: " is at the start and needs no cut. The "200: " in "ERROR_0200: " follows
    // the digit 0 and is passed over. The last "400: " follows a space at position 22, so the text
    // is cut there and the first reply keeps its trailing space.
    const QString codeInside = QStringLiteral("400: ERROR_0200: algo 400: mais");
    EXPECT_EQ(TorfresmaReplies::split(codeInside),
              (QStringList{QStringLiteral("400: ERROR_0200: algo "), QStringLiteral("400: mais")}));
}

// ---------------------------------------------------------------------------------------------
// Fault mix

TEST(FaultMix, MixErrors) {
    // Covers an unknown name, kinds the given equipment does not have, a count that is absent, not
    // a number or negative, a kind given twice, and "valid", which is not a fault: valid boxes are
    // whatever the faults leave over.
    const struct {
        const char* mix;
        SimMode mode;
    } bad[] = {
        {"bogus=1", SimMode::Torfresma},    {"noleido=1", SimMode::Torfresma},
        {"erro1=1", SimMode::Aplipack},     {"short=1", SimMode::Aplipack},
        {"silent=1", SimMode::Torfresma},   {"unknown", SimMode::Serial},
        {"unknown=x", SimMode::Serial},     {"unknown=-1", SimMode::Serial},
        {"zero=1,zero=2", SimMode::Serial}, {"valid=1", SimMode::Serial},
        {"pieces00=1", SimMode::Torfresma}, {"pieces00=1", SimMode::Aplipack},
        {"pieces00=1", SimMode::Serial},    {"erro1=1", SimMode::Asuan},
        {"noleido=1", SimMode::Asuan},      {"short=1", SimMode::Asuan},
        {"silent=1", SimMode::Asuan},
    };
    for (const auto& c : bad)
        EXPECT_THROW(FaultMix::parse(QString::fromLatin1(c.mix), c.mode), korvo::Error) << c.mix;
    EXPECT_EQ(FaultMix::parse(QString(), SimMode::Serial).total(), 0);
    // The mix does not know the length of the run when it is parsed; three faults in two boxes can
    // only be refused once the sequence is asked for.
    EXPECT_THROW(FaultMix::parse(QStringLiteral("zero=3"), SimMode::Serial).sequence(2),
                 korvo::Error);
}

TEST(FaultMix, FaultsAreSpreadWithTheirCountsAndTheRunStartsValid) {
    // Eight faults in all, which leaves 12 of the 20 boxes valid.
    const FaultMix mix =
        FaultMix::parse(QStringLiteral("unknown=2,used=1,zero=1,erro1=1,erro2=1,erro3=1,erro4=1"),
                        SimMode::Torfresma);
    const QList<BoxKind> kinds = mix.sequence(20);
    ASSERT_EQ(kinds.size(), 20);
    const QMap<BoxKind, int> counts = countKinds(kinds);
    EXPECT_EQ(counts.value(BoxKind::Valid), 12);
    EXPECT_EQ(counts.value(BoxKind::Unknown), 2);
    for (const BoxKind kind : {BoxKind::Used, BoxKind::Zero, BoxKind::Erro1, BoxKind::Erro4})
        EXPECT_EQ(counts.value(kind), 1);
    EXPECT_EQ(kinds.first(), BoxKind::Valid);
    // The sequence depends only on the mix and the length, so a run can be repeated box by box.
    EXPECT_EQ(mix.sequence(20), kinds) << "the same run twice";
    // With 12 valid boxes for 8 faults there is room to keep every two faults apart.
    for (int i = 1; i < kinds.size(); ++i)
        EXPECT_FALSE(kinds[i] != BoxKind::Valid && kinds[i - 1] != BoxKind::Valid)
            << "faults meet at box " << i + 1;
}

// The list is written with blanks after the commas and one name in capitals, and both must be
// accepted. Five faults in ten boxes leave five valid.
TEST(FaultMix, AsuanTakesTheCommonFaultsAndPieces00) {
    const FaultMix mix =
        FaultMix::parse(QStringLiteral("unknown=1, used=1, zero=1, PIECES00=2"), SimMode::Asuan);
    const QMap<BoxKind, int> counts = countKinds(mix.sequence(10));
    EXPECT_EQ(counts.value(BoxKind::Pieces00), 2);
    EXPECT_EQ(counts.value(BoxKind::Valid), 5);
    for (const BoxKind kind : {BoxKind::Unknown, BoxKind::Used, BoxKind::Zero})
        EXPECT_EQ(counts.value(kind), 1);
}

// With three faults in three boxes nothing is left for a valid first box, so that rule gives way.
// The kinds must still alternate at the start instead of sending both "noleido" boxes first.
TEST(FaultMix, AllFaultsFillTheRun) {
    const FaultMix mix = FaultMix::parse(QStringLiteral("noleido=2,unknown=1"), SimMode::Aplipack);
    const QList<BoxKind> kinds = mix.sequence(3);
    EXPECT_EQ(countKinds(kinds).value(BoxKind::NoLeido), 2);
    EXPECT_NE(kinds[0], kinds[1]) << "kinds taken in turn";
}

// ---------------------------------------------------------------------------------------------
// Box plan

QList<SimBox> plan(SimMode mode, const QString& faults, int count, int unused,
                   QList<PreLabel> stocked = {}) {
    // The line has this many fresh pre-labels, numbered from 30001; the stocked ones are empty
    // unless a test needs them. Parsing, spreading and planning run in the order the program uses.
    BoxPlan boxPlan(mode, preLabels(unused), std::move(stocked));
    return boxPlan.boxes(FaultMix::parse(faults, mode).sequence(count));
}

// Both mixes hold four faults in ten boxes, so six are valid and exactly six pre-labels are on
// hand. If a fault used one up, the plan would run out of them.
TEST(BoxPlan, ValidBoxesTakeTheUnusedPreLabelsInOrderAndFaultsConsumeNone) {
    const struct {
        SimMode mode;
        const char* faults;
    } runs[] = {
        {SimMode::Torfresma, "zero=2,unknown=1,erro2=1"},
        {SimMode::Asuan, "pieces00=2,zero=1,unknown=1"},
    };
    for (const auto& run : runs) {
        const QList<SimBox> boxes = plan(run.mode, QString::fromLatin1(run.faults), 10, 6);
        QList<qint64> valid;
        for (int i = 0; i < boxes.size(); ++i) {
            const SimBox& b = boxes[i];
            EXPECT_EQ(b.number, i + 1);
            // Zero pieces belong to Pieces00 alone; the other faults keep the usual four, so that
            // each box is wrong in one respect only.
            EXPECT_EQ(b.pieces, b.kind == BoxKind::Pieces00 ? 0 : 4) << run.faults;
            if (b.kind == BoxKind::Valid) {
                valid.append(b.preLabel.id);
                EXPECT_EQ(b.weightGrams, b.preLabel.grossGrams);
            } else if (b.kind == BoxKind::Zero || b.kind == BoxKind::Pieces00) {
                EXPECT_EQ(b.weightGrams, b.kind == BoxKind::Zero ? 0 : b.preLabel.grossGrams);
                // The list holds the labels sent up to this box. A borrowed label may still go out
                // later as a valid box, but must not have gone out before, or the station would
                // see a used label instead of the fault meant.
                EXPECT_FALSE(valid.contains(b.preLabel.id))
                    << run.faults << ": a borrowed pre-label never repeats a sent one";
            } else if (b.kind == BoxKind::Unknown) {
                EXPECT_EQ(b.preLabel.id, BoxPlan::kUnknownPreLabel);
            }
        }
        // All six go out, in order and without a gap, although some were borrowed on the way.
        EXPECT_EQ(valid, (QList<qint64>{30001, 30002, 30003, 30004, 30005, 30006})) << run.faults;
    }
}

// Three of the eight boxes are repeats, so the five fresh labels just cover the valid ones. A
// repeat of the box directly before would look to the station like the same box read twice.
TEST(BoxPlan, UsedRepeatsAnEarlierValidBoxButNeverTheOneJustBefore) {
    for (const SimMode mode :
         {SimMode::Torfresma, SimMode::Aplipack, SimMode::Serial, SimMode::Asuan}) {
        const QList<SimBox> boxes = plan(mode, QStringLiteral("used=3"), 8, 5);
        QList<qint64> sent;
        for (int i = 0; i < boxes.size(); ++i) {
            const SimBox& b = boxes[i];
            if (b.kind == BoxKind::Used) {
                EXPECT_TRUE(sent.contains(b.preLabel.id)) << "box " << b.number;
                // Stops the test before the index below could fall under zero.
                ASSERT_GT(i, 0);
                EXPECT_NE(b.preLabel.id, boxes[i - 1].preLabel.id) << "box " << b.number;
            } else {
                sent.append(b.preLabel.id);
            }
        }
    }
}

// The run is one valid box and one used box. The only box to repeat is the one just before, which
// is not allowed, so the label must come from stock.
TEST(BoxPlan, UsedBeforeAnyUsableValidBoxTakesAStockedPreLabel) {
    const PreLabel stocked = preLabel(29999);
    const QList<SimBox> boxes = plan(SimMode::Torfresma, QStringLiteral("used=1"), 2, 1, {stocked});
    ASSERT_EQ(boxes[1].kind, BoxKind::Used);
    EXPECT_EQ(boxes[1].preLabel.id, stocked.id);
    // The same run without stock must fail in planning, not send something else in its place.
    EXPECT_THROW(plan(SimMode::Torfresma, QStringLiteral("used=1"), 2, 1), korvo::Error)
        << "nothing to repeat";
}

// The label counts lie on both sides of the limit: five valid boxes cannot do with four labels,
// and two valid boxes with two zero boxes need three.
TEST(BoxPlan, TooFewPreLabelsFailBeforeAnythingIsSent) {
    EXPECT_THROW(plan(SimMode::Aplipack, {}, 5, 4), korvo::Error);
    // A zero box after the last valid one borrows one more unused pre-label.
    EXPECT_THROW(plan(SimMode::Torfresma, QStringLiteral("zero=2"), 4, 2), korvo::Error);
    EXPECT_NO_THROW(plan(SimMode::Torfresma, QStringLiteral("zero=2"), 4, 3));
    EXPECT_THROW(plan(SimMode::Asuan, QStringLiteral("pieces00=2"), 4, 2), korvo::Error);
    EXPECT_NO_THROW(plan(SimMode::Asuan, QStringLiteral("pieces00=2"), 4, 3));
}

// The mixes are dense, and some hold nothing but faults, so equal kinds come close to each other.
// Each run gets four labels more than its boxes and two stocked ones, so a failure here is about
// repeated texts and not about a shortage.
TEST(BoxPlan, NoBoxRepeatsTheTextOfTheBoxBeforeIt) {
    const struct {
        SimMode mode;
        const char* faults;
        int count;
    } runs[] = {
        {SimMode::Torfresma, "erro1=4,unknown=3,zero=3", 12},
        {SimMode::Torfresma, "used=2,erro4=1", 3},
        {SimMode::Aplipack, "noleido=3,unknown=3,zero=2", 9},
        {SimMode::Serial, "short=2,silent=2,zero=2,unknown=2", 9},
        {SimMode::Asuan, "pieces00=4,zero=3,unknown=3,used=1", 12},
        {SimMode::Asuan, "pieces00=2", 2},
    };
    for (const auto& run : runs) {
        const QList<SimBox> boxes = plan(run.mode, QString::fromLatin1(run.faults), run.count,
                                         run.count + 4, {preLabel(29998), preLabel(29999)});
        // Compares what the station receives instead of the printed text, because in serial mode
        // the scale's part can be what sets two boxes apart.
        for (int i = 1; i < boxes.size(); ++i)
            EXPECT_NE(StationStringFormat::seenByStation(run.mode, boxes[i]),
                      StationStringFormat::seenByStation(run.mode, boxes[i - 1]))
                << run.faults << " box " << i + 1;
    }
}

// ---------------------------------------------------------------------------------------------
// Command line of the asuan mode

QString parseError(const QString& arguments) {
    // Expects the command line to be refused and returns the message. The text is split at single
    // blanks, so no argument can hold one; the program name comes first, as in a real argument
    // list.
    SimOptions options;
    QString error;
    const QStringList args =
        QStringList{QStringLiteral("korvo-sim")} + arguments.split(QLatin1Char(' '));
    EXPECT_FALSE(options.parse(args, error)) << arguments.toStdString();
    return error;
}

// The counterpart for a good command line; if parsing fails, the test is marked as failed and the
// options are returned as they stand.
SimOptions parsed(const QString& arguments) {
    SimOptions options;
    QString error;
    const QStringList args =
        QStringList{QStringLiteral("korvo-sim")} + arguments.split(QLatin1Char(' '));
    EXPECT_TRUE(options.parse(args, error))
        << arguments.toStdString() << ": " << error.toStdString();
    return options;
}

// Link faults share the --faults list with the box kinds, each on the equipment that has it,
// spread over the run with the count given and apart from each other.
TEST(LinkFaults, ReadFromTheFaultListAndSpreadOverTheRun) {
    // Receives the entries that are not link faults, which are left for FaultMix to read.
    QString rest;
    const LinkFaults faults =
        LinkFaults::parse(QStringLiteral("split=100,garbage=3,burst=100,drop-link=5,idle-client=2"),
                          SimMode::Torfresma, rest);
    EXPECT_EQ(rest, QStringLiteral("garbage=3"));
    EXPECT_EQ(faults.count(LinkFaults::IdleClient), 2);
    // hits() counts as 0 or 1 here, so the sums are numbers of boxes.
    int split = 0, burst = 0, drop = 0, together = 0;
    for (int n = 1; n <= 1000; ++n) {
        split += faults.hits(LinkFaults::Split, n, 1000);
        burst += faults.hits(LinkFaults::Burst, n, 1000);
        drop += faults.hits(LinkFaults::DropLink, n, 1000);
        together +=
            faults.hits(LinkFaults::Burst, n, 1000) && faults.hits(LinkFaults::DropLink, n, 1000);
    }
    EXPECT_EQ(split, 100);
    EXPECT_EQ(burst, 100);
    EXPECT_EQ(drop, 5);
    // A burst and a dropped link must not fall on one box: TorfresmaSim::send() returns early for
    // a burst box that is not the last, so the drop would never happen.
    EXPECT_EQ(together, 0);
    // Idle clients are refused for Aplipack, a count must be a number, and garbage is no Asuan
    // fault.
    EXPECT_THROW(LinkFaults::parse(QStringLiteral("idle-client=1"), SimMode::Aplipack, rest),
                 korvo::Error);
    EXPECT_THROW(LinkFaults::parse(QStringLiteral("split=x"), SimMode::Torfresma, rest),
                 korvo::Error);
    EXPECT_THROW(FaultMix::parse(QStringLiteral("garbage=1"), SimMode::Asuan), korvo::Error);
    EXPECT_NO_THROW(FaultMix::parse(QStringLiteral("nul-weight=1,stream=2"), SimMode::Serial));
}

// A garbage text is one message: no line end, no "g" that could close a weight, the same for
// the same box; every fourth one is longer than any message.
TEST(StationStringFormat, GarbageIsOneMessageThatIsNoBox) {
    // Forty boxes include ten of the long ones.
    for (int n = 1; n <= 40; ++n) {
        SimBox b;
        // The text goes by the box's number: numbers 4, 8 and so on must give more than 256
        // characters, the others at most that.
        b.number = n;
        b.kind = BoxKind::Garbage;
        const QString texto = StationStringFormat::garbage(b);
        EXPECT_TRUE(texto.startsWith(QStringLiteral("LIXO")));
        EXPECT_FALSE(texto.contains(QLatin1Char('\r')) || texto.contains(QLatin1Char('\n')) ||
                     texto.contains(QLatin1Char('g')));
        EXPECT_EQ(texto, StationStringFormat::garbage(b));
        EXPECT_EQ(texto.size() > 256, n % 4 == 0);
    }
}

// Each message must name the option at fault so that a technician can correct it. The cases are a
// missing line, options that contradict each other, such as a given PLC together with a port or
// script for starting one, and values out of range: 65536 is one above the highest port.
TEST(SimOptions, AsuanCommandLineErrorsNameTheOption) {
    const struct {
        const char* arguments;
        const char* named;
    } bad[] = {
        {"asuan", "--line"},
        {"asuan --line 1 --port 4840", "--port"},
        {"asuan --plc-only --line 1", "--line"},
        {"asuan --plc-only --count 2", "--count"},
        {"asuan --plc-only --plc-url opc.tcp://127.0.0.1:4841", "--plc-url"},
        {"asuan --line 1 --plc-url opc.tcp://127.0.0.1:4841 --plc-port 4842", "--plc-port"},
        {"asuan --line 1 --plc-url opc.tcp://127.0.0.1:4841 --plc-script x.js", "--plc-script"},
        {"asuan --line 1 --plc-url 127.0.0.1:4841", "--plc-url"},
        {"asuan --line 1 --plc-port 65536", "--plc-port"},
        {"asuan --line 1 --station-timeout 0", "--station-timeout"},
        {"asuan --line 1 --faults erro2=1", "erro2"},
        {"torfresma --port 4000 --line 3 --plc-only", "--plc-only"},
    };
    for (const auto& c : bad)
        EXPECT_TRUE(parseError(QString::fromLatin1(c.arguments)).contains(QLatin1String(c.named)))
            << c.arguments;
}

// An empty PLC URL stands for a run that starts its own PLC. The defaults are fixed here because
// changing one alters every run that does not give the option.
TEST(SimOptions, AsuanRunsAStartedOrAGivenPlc) {
    const SimOptions started = parsed(QStringLiteral("asuan --line 1"));
    EXPECT_EQ(started.mode, SimMode::Asuan);
    EXPECT_TRUE(started.plcUrl.isEmpty());
    EXPECT_EQ(started.plcPort, 4841);
    EXPECT_EQ(started.linePrefix, QStringLiteral("ns=1;s=Linha1"));
    EXPECT_EQ(started.stationTimeoutMs, 30000);
    EXPECT_EQ(started.settleMs, 0);

    const SimOptions given =
        parsed(QStringLiteral("asuan --line 1 --plc-url opc.tcp://10.0.0.5:4840 --line-prefix "
                              "ns=2;s=Linha2 --station-timeout 500 --faults pieces00=1 --count 2"));
    EXPECT_EQ(given.plcUrl, QStringLiteral("opc.tcp://10.0.0.5:4840"));
    EXPECT_EQ(given.linePrefix, QStringLiteral("ns=2;s=Linha2"));
    EXPECT_EQ(given.stationTimeoutMs, 500);
    EXPECT_EQ(given.faults.count(BoxKind::Pieces00), 1);

    // Port 0 is accepted, although 65536 is refused above; AsuanSimTest starts its PLC this way.
    const SimOptions plcOnly = parsed(QStringLiteral("asuan --plc-only --plc-port 0"));
    EXPECT_TRUE(plcOnly.plcOnly);
    EXPECT_EQ(plcOnly.plcPort, 0);
}

// ---------------------------------------------------------------------------------------------
// Pre-labels from the embedded database

class BoxSourceTest : public ::testing::Test {
protected:
    // Each test gets a newly made demo database, so entries recorded by one cannot change what
    // another finds.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("demo.db"));
        korvo::hostdb::EmbeddedDatabase::createDemo(path);
        connection = std::make_unique<korvo::db::Connection>(
            std::make_unique<korvo::hostdb::EmbeddedDatabase>(path));
    }

    void recordStockEntry(qint64 preLabelId, const korvo::Variant& stockEntry) {
        korvo::db::ParamValues params;
        params.set(QStringLiteral("id"), static_cast<std::int64_t>(preLabelId));
        params.set(QStringLiteral("lote"), stockEntry);
        connection->run(QStringLiteral("INSERT INTO korvo_pcp.producao_automatica "
                                       "(id_producao_automatica, id_linha_producao, "
                                       "id_pre_etiqueta, id_lote_entrada) "
                                       "VALUES (:id, 3, :id, :lote)"),
                        params);
    }

    // Declared before the connection, so the database is closed before its directory is removed.
    QTemporaryDir dir;
    std::unique_ptr<korvo::db::Connection> connection;
};

// The values are those of the demo data, which the text tests above use too. Nothing has been
// recorded yet, so there is no stocked label.
TEST_F(BoxSourceTest, UnusedPreLabelsOfTheLineWithTheirProduct) {
    BoxSource source(*connection, 3);
    const QList<PreLabel> unused = source.unusedPreLabels();
    ASSERT_FALSE(unused.isEmpty());
    EXPECT_EQ(unused.first().id, 30001);
    EXPECT_EQ(unused.first().idAlfa, QStringLiteral("PE30001"));
    EXPECT_EQ(unused.first().productCode, 100101);
    EXPECT_EQ(unused.first().grossGrams, 20800);
    for (const PreLabel& label : unused) {
        // In the demo the line is the leading digit of the id: 30001 / 10000 gives 3.
        EXPECT_EQ(label.id / 10000, 3) << "another line's pre-label";
        EXPECT_NE(label.id, 30025) << "a sample waiting to be collected";
    }
    EXPECT_TRUE(source.stockedPreLabels().isEmpty());
}

// What counts is the stock entry and not the mere row: 30001 has one and moves to the stocked
// list, while 30002 has a row with null and becomes the first unused label.
TEST_F(BoxSourceTest, APreLabelWithAStockEntryIsUsedAndARefusedOneIsNot) {
    recordStockEntry(30001, static_cast<std::int64_t>(1));
    recordStockEntry(30002, korvo::Variant::null());
    BoxSource source(*connection, 3);
    const QList<PreLabel> unused = source.unusedPreLabels();
    ASSERT_GE(unused.size(), 2);
    EXPECT_EQ(unused[0].id, 30002);
    const QList<PreLabel> stocked = source.stockedPreLabels();
    ASSERT_EQ(stocked.size(), 1);
    EXPECT_EQ(stocked.first().id, 30001);
}

} // namespace
