#pragma once

#include <QString>

namespace korvo::sim {

// The file a run writes once the station can reach it (listening, or its port links in place),
// for scripts and tests that start the station only then.
class ReadyFile {
public:
    // Does nothing for an empty path. Throws korvo::Error when the file cannot be written.
    static void write(const QString& path, const QString& content);
};

} // namespace korvo::sim
