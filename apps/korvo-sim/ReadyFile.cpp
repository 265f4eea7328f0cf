/*
 * Writes the text and a newline through QSaveFile, so a script waiting for the path does not find
 * it half written.
 */
#include "ReadyFile.h"

#include "platform/Error.h"

#include <QSaveFile>

namespace korvo::sim {

void ReadyFile::write(const QString& path, const QString& content) {
    if (path.isEmpty())
        return;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content.toUtf8() + '\n') < 0 ||
        !file.commit())
        throw Error(
            QStringLiteral("cannot write the ready file %1: %2").arg(path, file.errorString()));
}

} // namespace korvo::sim
