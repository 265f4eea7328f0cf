#include "platform/PlatformPaths.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace korvo {

QString PlatformPaths::executableFolder() {
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // No application object yet (the library is loading): ask the system.
    const QFileInfo self(QStringLiteral("/proc/self/exe"));
    return QFileInfo(self.symLinkTarget()).absolutePath();
}

} // namespace korvo
