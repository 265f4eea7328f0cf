#include "SimOutput.h"

#include <cstdio>

namespace korvo::sim {

namespace {

// A received text may hold line breaks; the output keeps one event per line.
QByteArray oneLine(const QString& text) {
    QString flat = text;
    for (QChar& c : flat) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    }
    return flat.toUtf8() + '\n';
}

} // namespace

void SimOutput::line(const QString& text) {
    const QByteArray bytes = oneLine(text);
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

void SimOutput::note(const QString& text) {
    const QByteArray bytes = oneLine(QStringLiteral("korvo-sim: ") + text);
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

} // namespace korvo::sim
