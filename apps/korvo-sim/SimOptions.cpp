/*
 * Turns the command line into the settings of one run, or into a single error text. parse() lets
 * Qt split the arguments by the kOptions table, then goes through a fixed chain: the mode, whether
 * each given option belongs to it, the PLC options that exclude each other, the options the mode
 * needs, and last the values. Each step returns false with error set, which stops the chain, and
 * the later steps rely on the earlier ones. A numeric option that was not given leaves its member
 * as it was, so the members' initial values serve as the defaults.
 */
#include "SimOptions.h"

#include "platform/Error.h"

#include <QCommandLineParser>
#include <QRegularExpression>

namespace korvo::sim {

namespace {

struct OptionEntry {
    const char* name;
    const char* valueName; // nullptr for a switch
    const char* description;
};

// Both the parser and the help text are built from this table, in this order. A new option needs
// an entry here, a place in optionsOf() for each mode that takes it, and a line that reads it;
// without the second, checkApplicable() refuses it in every mode.
constexpr OptionEntry kOptions[] = {
    {"count", "N", "Boxes to send (default 1); printer: stop after N labels."},
    {"rate", "R", "Boxes per minute; 0 = as fast as --await allows (default 0)."},
    {"faults", "MIX",
     "Faulty boxes among the N, e.g. unknown=1,used=1,zero=1; link faults too: split=N, "
     "burst=N, drop-link=N, idle-client=N (torfresma)."},
    {"create-prelabels", "N",
     "First add N unused pre-labels to --line, copying its products (demo databases only)."},
    {"database", "PATH", "Embedded database with the line's pre-labels (default: demo)."},
    {"line", "ID", "Production line whose pre-labels are sent."},
    {"await", nullptr, "After each box wait until the station has stored its records."},
    {"await-timeout", "MS", "Longest wait of --await (default 30000)."},
    {"settle", "MS",
     "After --await, time the station needs before the next box (its label; default 1500 "
     "for serial, whose reader text is dropped while a box is finished, else 0)."},
    {"host", "HOST", "torfresma: the station's address (default 127.0.0.1)."},
    {"port", "P", "TCP port: the station's (torfresma) or our own (0 = any free one)."},
    {"listen", "ADDR", "aplipack, printer: address to listen on (default 127.0.0.1)."},
    {"connect-timeout", "MS", "Longest wait for the connection (default 15000)."},
    {"reply-timeout", "MS", "torfresma: longest wait for the reply (default 15000)."},
    {"work-folder", "DIR", "serial: the station's KORVO_WORK_FOLDER."},
    {"reader", "COMn", "serial: the code reader's port name (default COM1)."},
    {"scale", "COMn", "serial: the scale's port name (default COM2)."},
    {"scale-repeat", "K", "serial: scale readings per box (default 5)."},
    {"scale-port", "P",
     "serial: a network scale listening on 127.0.0.1:P (the station's default scale item "
     "communication I) instead of a serial one."},
    {"scale-interval", "MS", "serial: time between scale readings (default 150)."},
    {"start-delay", "MS", "serial: wait before the first box (default 0)."},
    {"out", "DIR", "printer: folder for the received labels."},
    {"status", "S",
     "printer: its host status (~HS): ok (default), paper-out, paused or head-open; a printer "
     "that is not ok refuses every label."},
    {"plc-url", "URL",
     "asuan: use the PLC already running at URL (opc.tcp://host:port) instead of starting one."},
    {"plc-port", "P", "asuan: the simulated PLC's port on 127.0.0.1 (default 4841; 0 = any free)."},
    {"plc-script", "PATH",
     "asuan: the simulated PLC's server script (default: the source tree's)."},
    {"plc-only", nullptr, "asuan: only run the simulated PLC, until SIGINT or SIGTERM."},
    {"line-prefix", "TAG",
     "asuan: the line's tags before .DSR, .DTR and .DATA[i] (default ns=1;s=Linha1)."},
    {"station-timeout", "MS",
     "asuan: longest wait for the station's DSR \"1\" and for its DTR reset (default 30000)."},
    {"ready-file", "PATH", "Written once the station can reach the simulator."},
};

// Without boxes only the PLC's own options are left; a PLC given by URL is not started here.
const QStringList kPlcOnlyOptions = {QStringLiteral("plc-only"), QStringLiteral("plc-port"),
                                     QStringLiteral("plc-script"), QStringLiteral("ready-file")};
const QStringList kStartedPlcOptions = {QStringLiteral("plc-port"), QStringLiteral("plc-script")};

// Shared by the four modes that send boxes. The printer mode sends none and lists count by itself,
// as the number of labels to stop after.
const QStringList kEquipmentOptions = {
    QStringLiteral("count"),         QStringLiteral("rate"),   QStringLiteral("faults"),
    QStringLiteral("database"),      QStringLiteral("line"),   QStringLiteral("await"),
    QStringLiteral("await-timeout"), QStringLiteral("settle"), QStringLiteral("create-prelabels")};

// The options a mode accepts, by their long names without dashes, as optionNames() reports them.
// The switch has no default, so a compiler that warns about unhandled enumerators points here when
// a mode is added; the empty list after it would refuse every option.
QStringList optionsOf(SimMode mode) {
    switch (mode) {
    case SimMode::Torfresma:
        return kEquipmentOptions + QStringList{QStringLiteral("host"), QStringLiteral("port"),
                                               QStringLiteral("connect-timeout"),
                                               QStringLiteral("reply-timeout")};
    case SimMode::Aplipack:
        return kEquipmentOptions + QStringList{QStringLiteral("port"), QStringLiteral("listen"),
                                               QStringLiteral("connect-timeout"),
                                               QStringLiteral("ready-file")};
    case SimMode::Serial:
        return kEquipmentOptions +
               QStringList{QStringLiteral("work-folder"), QStringLiteral("reader"),
                           QStringLiteral("scale"),       QStringLiteral("scale-repeat"),
                           QStringLiteral("scale-port"),  QStringLiteral("scale-interval"),
                           QStringLiteral("start-delay"), QStringLiteral("ready-file")};
    case SimMode::Asuan:
        return kEquipmentOptions +
               QStringList{QStringLiteral("plc-url"),         QStringLiteral("plc-port"),
                           QStringLiteral("plc-script"),      QStringLiteral("plc-only"),
                           QStringLiteral("line-prefix"),     QStringLiteral("station-timeout"),
                           QStringLiteral("connect-timeout"), QStringLiteral("ready-file")};
    case SimMode::Printer:
        return {QStringLiteral("port"),  QStringLiteral("listen"),     QStringLiteral("out"),
                QStringLiteral("count"), QStringLiteral("ready-file"), QStringLiteral("status")};
    }
    return {};
}

// Serves both directions: readMode() compares the typed word with these names, and the error
// messages print them. A mode missing here could not be chosen.
QString modeName(SimMode mode) {
    switch (mode) {
    case SimMode::Torfresma:
        return QStringLiteral("torfresma");
    case SimMode::Aplipack:
        return QStringLiteral("aplipack");
    case SimMode::Serial:
        return QStringLiteral("serial");
    case SimMode::Asuan:
        return QStringLiteral("asuan");
    case SimMode::Printer:
        return QStringLiteral("printer");
    }
    return {};
}

void addOptions(QCommandLineParser& parser) {
    // This also registers help-all, which is why parse() asks for both names.
    parser.addHelpOption();
    for (const OptionEntry& entry : kOptions) {
        const QString name = QString::fromLatin1(entry.name);
        const QString description = QString::fromLatin1(entry.description);
        // An option registered without a value name is a switch: the parser then does not take the
        // next argument as its value.
        if (entry.valueName)
            parser.addOption({name, description, QString::fromLatin1(entry.valueName)});
        else
            parser.addOption({name, description});
    }
    // This only describes the mode in the help; Qt does not enforce it, so parse() counts the
    // positional arguments itself.
    parser.addPositionalArgument(QStringLiteral("mode"),
                                 QStringLiteral("torfresma, aplipack, serial, asuan or printer."));
}

// A whole number from min to max, or an error naming the option.
bool readInt(const QCommandLineParser& parser, const char* name, int min, int max, int& value,
             QString& error) {
    const QString option = QString::fromLatin1(name);
    // Not given is a success that leaves value alone. That keeps the default and lets callers
    // chain many reads with &&.
    if (!parser.isSet(option))
        return true;
    bool ok = false;
    const int read = parser.value(option).toInt(&ok);
    // toInt() also fails for text such as "1.5" or "10ms" and for numbers beyond an int, so these
    // get the same message as a number out of range. With --count 0 the minimum of 1 refuses it,
    // and value still holds its old number.
    if (!ok || read < min || read > max) {
        error = QStringLiteral("--%1 takes a whole number from %2 to %3, not \"%4\"")
                    .arg(option)
                    .arg(min)
                    .arg(max)
                    .arg(parser.value(option));
        return false;
    }
    value = read;
    return true;
}

bool isComName(const QString& name) {
    // Anchored at both ends, with no leading zero: COM1 and com42 match, while COM0, COM01 and
    // COM100 do not.
    static const QRegularExpression com(QStringLiteral("^COM[1-9][0-9]?$"),
                                        QRegularExpression::CaseInsensitiveOption);
    return com.match(name).hasMatch();
}

// One day, 86,400,000 ms, which fits well into an int. It is the upper bound for the options given
// in milliseconds.
constexpr int kMaxMs = 24 * 60 * 60 * 1000;

} // namespace

QString SimOptions::helpText() {
    // A parser of its own, so the text can be had without parsing any arguments first. The mode
    // summary below is written by hand and has to follow changes in kOptions and optionsOf(); the
    // option list after it comes from the table.
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "KORVO equipment simulator: plays one piece of a line's equipment so that a station can "
        "be\n"
        "commissioned without the conveyor.\n\n"
        "Modes and their options:\n"
        "  torfresma  connects to the station's port, sends one station string per box and\n"
        "             prints the replies. --host --port --connect-timeout --reply-timeout\n"
        "  aplipack   listens; the station connects; sends one message per box.\n"
        "             --port --listen --connect-timeout --ready-file\n"
        "  serial     code reader and scale on pseudo-terminals linked as DIR/dosdevices/comN.\n"
        "             --work-folder --reader --scale --scale-repeat --scale-interval\n"
        "             --start-delay --ready-file\n"
        "  asuan      starts the simulated PLC (or uses --plc-url) and plays an Asuan conveyor on\n"
        "             its tags: waits for DSR \"1\", writes the box's character codes into\n"
        "             DATA[0..31], sets DTR \"1\" and waits for the station's reset to \"0\".\n"
        "             --plc-url --plc-port --plc-script --line-prefix --station-timeout\n"
        "             --connect-timeout --ready-file; --plc-only just runs the PLC.\n"
        "  printer    a network label printer: stores every job as DIR/label-NNNN.zpl.\n"
        "             --port --listen --out [--count] --ready-file; answers ~HS with\n"
        "             --status (a printer that is not ok refuses every label)\n"
        "The equipment modes also take --count --rate --faults --database --line --await\n"
        "--await-timeout --create-prelabels. Fault kinds: unknown, used, zero (all), erro1..erro4\n"
        "(torfresma), noleido (aplipack), garbage (torfresma, aplipack), short and silent\n"
        "(serial), pieces00 (asuan). Link faults: split, burst, drop-link (torfresma, aplipack),\n"
        "idle-client (torfresma).\n\n"
        "Output lines: SENT <n> <kind> <text>, REPLY <n> <text>, SCALE <n> <reading> x<K>,\n"
        "TIMEOUT <n> reply|await|dsr|dtr, LISTENING <port>, PLC <url>,\n"
        "LABEL <n> <bytes> <file>, DONE ..."));
    addOptions(parser);
    QString text = parser.helpText();
    // Qt's usage line puts the options before the positional argument; the mode is shown first
    // instead. Where Qt's wording does not match, the replacement does nothing and the text stays
    // as Qt made it.
    text.replace(QStringLiteral("[options] mode"), QStringLiteral("<mode> [options]"));
    return text;
}

bool SimOptions::readMode(const QString& name, QString& error) {
    // This list is separate from the enum, so a new mode must be added here as well before it can
    // be selected. The comparison is case-sensitive: "Serial" is an unknown mode.
    for (const SimMode candidate : {SimMode::Torfresma, SimMode::Aplipack, SimMode::Serial,
                                    SimMode::Asuan, SimMode::Printer}) {
        if (name == modeName(candidate)) {
            mode = candidate;
            return true;
        }
    }
    error = QStringLiteral("unknown mode \"%1\"; the modes are torfresma, aplipack, serial, asuan "
                           "and printer")
                .arg(name);
    return false;
}

bool SimOptions::checkApplicable(const QStringList& given, QString& error) const {
    // Uses mode, so readMode() must have succeeded before. The readers after this check can then
    // read options of other modes without asking, since those cannot have been given.
    const QStringList allowed = optionsOf(mode);
    for (const QString& name : given) {
        if (!allowed.contains(name)) {
            error = QStringLiteral("--%1 does not apply to the %2 mode").arg(name, modeName(mode));
            return false;
        }
    }
    return true;
}

bool SimOptions::checkPlcChoice(const QStringList& given, QString& error) const {
    // There is no test of the mode here: optionsOf() lists both options for asuan alone, so in
    // another mode checkApplicable() has already refused them and the loop finds nothing.
    const bool only = given.contains(QStringLiteral("plc-only"));
    const bool byUrl = given.contains(QStringLiteral("plc-url"));
    for (const QString& name : given) {
        // The loop meets plc-only itself too, which is why it stands in its own list. plc-url does
        // not, so giving both is refused here: "--plc-only --count 5" fails on count, "--plc-only
        // --plc-url URL" on plc-url.
        if (only && !kPlcOnlyOptions.contains(name)) {
            error = QStringLiteral("--%1 does not apply with --plc-only").arg(name);
            return false;
        }
        // A port or script would describe a PLC to start, while the URL names one that is already
        // running.
        if (byUrl && kStartedPlcOptions.contains(name)) {
            error = QStringLiteral("--%1 does not apply with --plc-url, whose PLC runs already")
                        .arg(name);
            return false;
        }
    }
    return true;
}

bool SimOptions::checkRequired(const QCommandLineParser& parser, QString& error) const {
    QStringList required;
    // With plc-only no boxes are sent, so no production line is needed.
    if (mode != SimMode::Printer && !parser.isSet(QStringLiteral("plc-only")))
        required << QStringLiteral("line");
    // The serial mode talks through terminals and the asuan mode through a PLC with its own port
    // option; the other three need a TCP port.
    if (mode != SimMode::Serial && mode != SimMode::Asuan)
        required << QStringLiteral("port");
    if (mode == SimMode::Serial)
        required << QStringLiteral("work-folder");
    if (mode == SimMode::Printer)
        required << QStringLiteral("out");
    for (const QString& name : required) {
        // Only presence is tested. Whether the value makes sense is left to readValues() and, for
        // folders, to the run itself.
        if (!parser.isSet(name)) {
            error = QStringLiteral("the %1 mode needs --%2").arg(modeName(mode), name);
            return false;
        }
    }
    return true;
}

bool SimOptions::readEquipment(const QCommandLineParser& parser, QString& error) {
    if (parser.isSet(QStringLiteral("rate"))) {
        bool ok = false;
        // Fractions are allowed, so 7.5 boxes per minute is valid. The upper limit of 60000 is one
        // box per millisecond.
        rate = parser.value(QStringLiteral("rate")).toDouble(&ok);
        if (!ok || rate < 0 || rate > 60000) {
            error = QStringLiteral("--rate takes boxes per minute from 0 to 60000");
            return false;
        }
    }
    bool ok = false;
    // checkRequired() has made sure that the option was given, so a failed conversion means bad
    // text, not a missing line.
    line = parser.value(QStringLiteral("line")).toLongLong(&ok);
    if (!ok || line <= 0) {
        error = QStringLiteral("--line takes a production line id");
        return false;
    }
    try {
        QString boxFaults;
        // LinkFaults takes its own items out first and leaves the rest for FaultMix. From
        // "unknown=1,split=2" the split count goes to linkFaults, and boxFaults keeps the unknown
        // item.
        linkFaults = LinkFaults::parse(parser.value(QStringLiteral("faults")), mode, boxFaults);
        faults = FaultMix::parse(boxFaults, mode);
        // The result is dropped; an Error thrown here is reported as a problem of --faults before
        // the run starts. It needs count, which readValues() reads before calling this method.
        faults.sequence(count);
    } catch (const Error& e) {
        error = QStringLiteral("--faults: ") + e.message();
        return false;
    }
    database = parser.value(QStringLiteral("database"));
    await = parser.isSet(QStringLiteral("await"));
    // This default depends on the mode, so it is set here and then replaced by a given --settle.
    settleMs = mode == SimMode::Serial ? 1500 : 0;
    if (parser.isSet(QStringLiteral("settle")) &&
        !readInt(parser, "settle", 0, kMaxMs, settleMs, error))
        return false;
    return readInt(parser, "await-timeout", 1, kMaxMs, awaitTimeoutMs, error) &&
           readInt(parser, "create-prelabels", 0, 1000000, createPreLabels, error);
}

bool SimOptions::readAsuan(const QCommandLineParser& parser, QString& error) {
    // Read before anything else looks at it: readValues() skips readEquipment() when it is true,
    // because --line and the other box options are then absent.
    plcOnly = parser.isSet(QStringLiteral("plc-only"));
    plcUrl = parser.value(QStringLiteral("plc-url"));
    plcScript = parser.value(QStringLiteral("plc-script"));
    // Without the isSet() test an option that was not given would fail the prefix check, as its
    // value is then empty.
    if (parser.isSet(QStringLiteral("plc-url")) &&
        !plcUrl.startsWith(QStringLiteral("opc.tcp://"))) {
        error = QStringLiteral("--plc-url takes an address opc.tcp://host:port, not \"%1\"")
                    .arg(plcUrl);
        return false;
    }
    // value() gives an empty text for an option not given, which would wipe out the default
    // prefix. An option given with only blanks is trimmed to nothing and refused below.
    if (parser.isSet(QStringLiteral("line-prefix")))
        linePrefix = parser.value(QStringLiteral("line-prefix")).trimmed();
    if (linePrefix.isEmpty()) {
        error = QStringLiteral("--line-prefix takes the start of the line's tag names, e.g. "
                               "ns=1;s=Linha1");
        return false;
    }
    // Port 0 is allowed here and stands for any free port, as in the modes that listen.
    return readInt(parser, "plc-port", 0, 65535, plcPort, error) &&
           readInt(parser, "station-timeout", 1, kMaxMs, stationTimeoutMs, error);
}

bool SimOptions::readValues(const QCommandLineParser& parser, QString& error) {
    // Kept apart from count, whose value alone does not tell whether the user asked for it:
    // PrinterSim stops after count labels only when this is set.
    countGiven = parser.isSet(QStringLiteral("count"));
    // The order of these three reads matters: the fault check in readEquipment() uses count, and
    // whether it runs at all depends on plcOnly from readAsuan().
    if (!readInt(parser, "count", 1, 1000000, count, error))
        return false;
    if (mode == SimMode::Asuan && !readAsuan(parser, error))
        return false;
    if (mode != SimMode::Printer && !plcOnly && !readEquipment(parser, error))
        return false;
    // Torfresma connects to the station's port, where 0 means nothing. The listening modes accept
    // 0 and let the system choose.
    const int minPort = mode == SimMode::Torfresma ? 1 : 0;
    // These run for every mode; an option foreign to the mode cannot be set by now, so its read
    // succeeds and changes nothing. SerialSim takes a scalePort of 0 or more as a network scale,
    // so a --scale-port not given must leave the member negative.
    if (!readInt(parser, "port", minPort, 65535, port, error) ||
        !readInt(parser, "connect-timeout", 1, kMaxMs, connectTimeoutMs, error) ||
        !readInt(parser, "reply-timeout", 1, kMaxMs, replyTimeoutMs, error) ||
        !readInt(parser, "scale-repeat", 0, 1000, scaleRepeat, error) ||
        !readInt(parser, "scale-port", 0, 65535, scalePort, error) ||
        !readInt(parser, "scale-interval", 0, kMaxMs, scaleIntervalMs, error) ||
        !readInt(parser, "start-delay", 0, kMaxMs, startDelayMs, error))
        return false;
    // Assigned only when given, as the empty text of an absent option would replace the default
    // address; the same holds for listen.
    if (parser.isSet(QStringLiteral("host")))
        host = parser.value(QStringLiteral("host"));
    if (parser.isSet(QStringLiteral("listen")))
        listen = parser.value(QStringLiteral("listen"));
    // These two may stay empty: checkRequired() has asked for each in the mode that uses it.
    workFolder = parser.value(QStringLiteral("work-folder"));
    outFolder = parser.value(QStringLiteral("out"));
    if (parser.isSet(QStringLiteral("status"))) {
        printerStatus = parser.value(QStringLiteral("status"));
        // PrinterSim compares the status with these same words. One added here alone would make it
        // refuse labels while its ~HS answer raises no flag.
        const QStringList known = {QStringLiteral("ok"), QStringLiteral("paper-out"),
                                   QStringLiteral("paused"), QStringLiteral("head-open")};
        if (!known.contains(printerStatus)) {
            error = QStringLiteral("--status takes ok, paper-out, paused or head-open");
            return false;
        }
    }
    readyFile = parser.value(QStringLiteral("ready-file"));
    // Upper case makes "com1" and "COM1" equal, so the comparison below catches the same port
    // given twice.
    if (parser.isSet(QStringLiteral("reader")))
        reader = parser.value(QStringLiteral("reader")).toUpper();
    if (parser.isSet(QStringLiteral("scale")))
        scale = parser.value(QStringLiteral("scale")).toUpper();
    // Checked in every mode, so the default names have to pass as well. Two equal names would put
    // both terminals behind one link path.
    if (!isComName(reader) || !isComName(scale) || reader == scale) {
        error = QStringLiteral("--reader and --scale take two different names COM1 to COM99");
        return false;
    }
    return true;
}

bool SimOptions::parse(const QStringList& arguments, QString& error) {
    QCommandLineParser parser;
    addOptions(parser);
    // parse() hands a failure back as text, unlike process(), which would end the program. Qt
    // takes the first argument as the program's name, so the list must include it.
    if (!parser.parse(arguments)) {
        error = parser.errorText();
        return false;
    }
    // Asked before the mode is looked at, so that --help works alone. The other members keep their
    // initial values then, and the caller must look at help before using them.
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
        help = true;
        return true;
    }
    const QStringList positional = parser.positionalArguments();
    // Exactly one word may stand outside the options; "serial printer" is refused with both words
    // in the message.
    if (positional.size() != 1) {
        error = positional.isEmpty() ? QStringLiteral("no mode given")
                                     : QStringLiteral("one mode only, not \"%1\"")
                                           .arg(positional.join(QLatin1Char(' ')));
        return false;
    }
    // The && chain stops at the first failure, so error holds that step's text. readMode() goes
    // first because the checks after it depend on mode, and readValues() last because it trusts
    // that the given options fit together.
    return readMode(positional.first(), error) && checkApplicable(parser.optionNames(), error) &&
           checkPlcChoice(parser.optionNames(), error) && checkRequired(parser, error) &&
           readValues(parser, error);
}

} // namespace korvo::sim
