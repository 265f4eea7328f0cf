/*
 * Waits keep a nested Qt event loop running, so timers and sockets of the calling thread go on
 * being served while a benchmark waits. The other helpers read the process's usage from the
 * kernel, pick percentiles from samples and run single SQL statements.
 */
#include "BenchSupport.h"

#include "platform/db/Connection.h"
#include "platform/db/Query.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>

namespace bench {

// The condition is looked at before the deadline, so one that already holds gives true even with 0
// ms.
bool esperar(const std::function<bool()>& condicao, int milissegundos) {
    QDeadlineTimer prazo(milissegundos);
    while (!condicao()) {
        if (prazo.hasExpired())
            return false;
        QEventLoop loop;
        QTimer::singleShot(1, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

void dormir(int milissegundos) {
    QEventLoop loop;
    QTimer::singleShot(milissegundos, &loop, &QEventLoop::quit);
    loop.exec();
}

double cpuSegundos() {
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    return static_cast<double>(uso.ru_utime.tv_sec + uso.ru_stime.tv_sec) +
           static_cast<double>(uso.ru_utime.tv_usec + uso.ru_stime.tv_usec) / 1e6;
}

double residenteMiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& linha : status.readAll().split('\n'))
        if (linha.startsWith("VmRSS:"))
            return linha.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

double percentil(QList<double> valores, double p) {
    if (valores.isEmpty())
        return 0;
    std::sort(valores.begin(), valores.end());
    // Rounds to the nearest rank: 200 values at 0.99 give 197.51, so index 197 of the sorted list;
    // 50 values give 49.01, the largest one.
    const auto i = static_cast<qsizetype>(p * static_cast<double>(valores.size() - 1) + 0.5);
    return valores.at(std::clamp<qsizetype>(i, 0, valores.size() - 1));
}

void executar(korvo::db::Connection& connection, const QString& sql) {
    korvo::db::Query q(connection, sql);
    q.execSql();
}

} // namespace bench
