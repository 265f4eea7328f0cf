/*
 * Reads the station's settings afresh on each call, starting from the defaults in the struct and
 * replacing them with usable values from the file.
 */
#include "station/ParametrosEstacao.h"

#include "platform/PlatformPaths.h"

#include <QSettings>

namespace korvo::station {

namespace {

// A missing, non-numeric or out-of-range value gives the default, not the nearest limit: a
// MessageGapMs of 5 becomes 200, not 10.
int inteiro(const QSettings& ini, const char* chave, int padrao, int minimo, int maximo) {
    bool ok = false;
    const int valor = ini.value(QLatin1String(chave)).toInt(&ok);
    return ok && valor >= minimo && valor <= maximo ? valor : padrao;
}

} // namespace

ParametrosEstacao ParametrosEstacao::ler() {
    const QSettings ini(PlatformPaths::configurationFile(), QSettings::IniFormat);
    ParametrosEstacao p;
    p.messageGapMs = inteiro(ini, "Station/MessageGapMs", p.messageGapMs, 10, 10000);
    p.messageMaxBytes = inteiro(ini, "Station/MessageMaxBytes", p.messageMaxBytes, 32, 65536);
    p.idleClientSeconds =
        inteiro(ini, "Station/IdleClientSeconds", p.idleClientSeconds, 1, 7 * 24 * 3600);
    p.listenAddress = ini.value(QStringLiteral("Station/ListenAddress")).toString().trimmed();
    p.monitorLines = inteiro(ini, "Station/MonitorLines", p.monitorLines, 100, 1000000);
    return p;
}

} // namespace korvo::station
