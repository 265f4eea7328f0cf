#pragma once

#include "FaultMix.h"
#include "LinkFaults.h"
#include "SimMode.h"

#include <QString>
#include <QStringList>

class QCommandLineParser;

namespace korvo::sim {

// The command line of one run: the mode and the options that apply to it.
class SimOptions {
public:
    // Reads the arguments (program name first). False with `error` set for a usage error;
    // `help` is set when --help was asked for.
    bool parse(const QStringList& arguments, QString& error);
    static QString helpText();

    bool help = false;
    SimMode mode = SimMode::Torfresma;

    // Equipment modes
    int count = 1;
    bool countGiven = false;
    double rate = 0; // boxes per minute; 0 = no pacing
    FaultMix faults;
    LinkFaults linkFaults;
    int createPreLabels = 0; // unused pre-labels added to the line first (demo databases)
    QString database;
    qint64 line = 0;
    bool await = false;
    int awaitTimeoutMs = 30000;
    int settleMs = 0; // after --await, before the next box

    // Sockets
    QString host = QStringLiteral("127.0.0.1");
    QString listen = QStringLiteral("127.0.0.1");
    int port = -1;
    int connectTimeoutMs = 15000;
    int replyTimeoutMs = 15000;

    // Serial
    QString workFolder;
    QString reader = QStringLiteral("COM1");
    QString scale = QStringLiteral("COM2");
    int scaleRepeat = 5;
    int scalePort = -1; // a network scale on this TCP port instead of a serial one
    int scaleIntervalMs = 150;
    int startDelayMs = 0;

    // Printer
    QString outFolder;
    // What the printer answers to "~HS": ok, paper-out, paused or head-open; one that is not ok
    // refuses every label (resets the connection).
    QString printerStatus = QStringLiteral("ok");

    // Asuan
    QString plcUrl; // a PLC already running; empty = start the simulated one
    int plcPort = 4841;
    QString plcScript; // empty = the one of the source tree
    bool plcOnly = false;
    QString linePrefix = QStringLiteral("ns=1;s=Linha1");
    int stationTimeoutMs = 30000;

    QString readyFile;

private:
    bool readMode(const QString& name, QString& error);
    bool checkApplicable(const QStringList& given, QString& error) const;
    bool checkPlcChoice(const QStringList& given, QString& error) const;
    bool readAsuan(const QCommandLineParser& parser, QString& error);
    bool readValues(const QCommandLineParser& parser, QString& error);
    bool readEquipment(const QCommandLineParser& parser, QString& error);
    bool checkRequired(const QCommandLineParser& parser, QString& error) const;
};

} // namespace korvo::sim
