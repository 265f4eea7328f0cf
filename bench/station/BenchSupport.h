#pragma once

#include <QList>
#include <QString>

#include <functional>

namespace korvo::db {
class Connection;
}

// What the station benchmarks share: waiting on the event loop, the process's processor time,
// percentiles and one-off statements.
namespace bench {

// Runs the event loop, looking at the condition every millisecond.
bool esperar(const std::function<bool()>& condicao, int milissegundos);
// Lets the event loop sleep: only the station's own work runs meanwhile.
void dormir(int milissegundos);
// User and system time of the whole process, in seconds.
double cpuSegundos();
// Resident memory of the process now, in MiB (Linux: VmRSS).
double residenteMiB();
double percentil(QList<double> valores, double p);
void executar(korvo::db::Connection& connection, const QString& sql);

} // namespace bench
