#include "platform/PlatformPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace korvo {

QString PlatformPaths::executableFolder() {
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // No application object yet (the library is loading): ask the system.
    const QFileInfo self(QStringLiteral("/proc/self/exe"));
    return QFileInfo(self.symLinkTarget()).absolutePath();
}

QString PlatformPaths::configurationFile() {
    const QString given = qEnvironmentVariable("KORVO_INI");
    if (!given.isEmpty())
        return given;
    return QDir(executableFolder()).filePath(QStringLiteral("korvo.ini"));
}

} // namespace korvo
