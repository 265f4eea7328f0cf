// korvo-sim: plays one piece of a line's equipment (Torfresma, Aplipack, a serial reader and
// scale, an Asuan conveyor's PLC, a network label printer) so that a technician can commission
// a station without the conveyor.

#include "AplipackSim.h"
#include "AsuanSim.h"
#include "BoxPlan.h"
#include "BoxSource.h"
#include "PrinterSim.h"
#include "SerialSim.h"
#include "SimOptions.h"
#include "SimOutput.h"
#include "SimulatedPlc.h"
#include "StationProgress.h"
#include "StopFlag.h"
#include "TorfresmaSim.h"
#include "hostdb/DemoPreLabels.h"
#include "hostdb/EmbeddedDatabase.h"
#include "platform/Error.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseError.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>
#include <memory>

using namespace korvo::sim;

namespace {

constexpr int kExitError = 1;
constexpr int kExitUsage = 2;

// The database must be there already: opening a missing file would create an empty one.
std::unique_ptr<korvo::db::Connection> openDatabase(const SimOptions& options) {
    const QString path = options.database.isEmpty()
                             ? korvo::hostdb::EmbeddedDatabase::defaultDemoPath()
                             : options.database;
    if (!QFileInfo::exists(path))
        throw korvo::db::DatabaseError(
            QStringLiteral("database %1 does not exist (korvo-station --init-demo %1 makes one)")
                .arg(path));
    return std::make_unique<korvo::db::Connection>(
        std::make_unique<korvo::hostdb::EmbeddedDatabase>(path));
}

// Every box is settled before the first one goes out, so that a line short of pre-labels
// fails without sending anything.
QList<SimBox> planBoxes(const SimOptions& options, korvo::db::Connection& connection) {
    BoxSource source(connection, options.line);
    try {
        const QList<PreLabel> stocked =
            options.faults.count(BoxKind::Used) > 0 ? source.stockedPreLabels() : QList<PreLabel>();
        BoxPlan plan(options.mode, source.unusedPreLabels(), stocked);
        return plan.boxes(options.faults.sequence(options.count));
    } catch (const korvo::db::DatabaseError&) {
        throw;
    } catch (const korvo::Error& e) {
        throw korvo::Error(QStringLiteral("line %1: %2").arg(options.line).arg(e.message()));
    }
}

std::unique_ptr<EquipmentSim> makeSim(const SimOptions& options, StationProgress* progress) {
    switch (options.mode) {
    case SimMode::Torfresma:
        return std::make_unique<TorfresmaSim>(options, progress);
    case SimMode::Aplipack:
        return std::make_unique<AplipackSim>(options, progress);
    case SimMode::Serial:
        return std::make_unique<SerialSim>(options, progress);
    case SimMode::Asuan:
        return std::make_unique<AsuanSim>(options, progress);
    case SimMode::Printer:
        break;
    }
    return nullptr;
}

// More boxes for a long run; only a demo database may be changed so.
void createPreLabels(const SimOptions& options, korvo::db::Connection& connection) {
    if (options.createPreLabels <= 0)
        return;
    const QString path = options.database.isEmpty()
                             ? korvo::hostdb::EmbeddedDatabase::defaultDemoPath()
                             : options.database;
    if (!korvo::hostdb::EmbeddedDatabase::isDemoDatabase(path))
        throw korvo::Error(
            QStringLiteral("%1 is not a demo database: --create-prelabels changes only demo data")
                .arg(path));
    const qint64 first =
        korvo::hostdb::DemoPreLabels::create(connection, options.line, options.createPreLabels);
    SimOutput::line(QStringLiteral("PRELABELS %1 %2").arg(first).arg(options.createPreLabels));
}

int runEquipment(const SimOptions& options) {
    auto connection = openDatabase(options);
    createPreLabels(options, *connection);
    const QList<SimBox> boxes = planBoxes(options, *connection);
    StationProgress progress(*connection);
    return makeSim(options, &progress)->run(boxes);
}

// The PLC alone, for commissioning and for tests that drive its tags themselves.
int runPlcOnly(const SimOptions& options) {
    SimulatedPlc plc;
    if (!plc.start(options.plcScript, options.plcPort))
        return EquipmentSim::kExitStopped;
    SimulatedPlc::announce(plc.url(), options.readyFile);
    plc.runUntilStopped();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    StopFlag::install();
    SimOptions options;
    QString error;
    if (!options.parse(QCoreApplication::arguments(), error)) {
        SimOutput::note(error + QStringLiteral(" (see --help)"));
        return kExitUsage;
    }
    if (options.help) {
        const QByteArray help = SimOptions::helpText().toUtf8();
        std::fwrite(help.constData(), 1, static_cast<size_t>(help.size()), stdout);
        return 0;
    }
    try {
        if (options.mode == SimMode::Printer)
            return PrinterSim(options).run();
        if (options.mode == SimMode::Asuan && options.plcOnly)
            return runPlcOnly(options);
        return runEquipment(options);
    } catch (const korvo::Error& e) {
        SimOutput::note(e.message());
        return kExitError;
    }
}
