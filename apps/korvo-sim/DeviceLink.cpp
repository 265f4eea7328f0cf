/*
 * Makes a symbolic link on construction and removes it on destruction, so the link lasts as long
 * as the object.
 */
#include "DeviceLink.h"

#include "platform/Error.h"

#include <QFile>
#include <QFileInfo>

namespace korvo::sim {

DeviceLink::DeviceLink(const QString& linkPath, const QString& target)
    : linkPath_(linkPath), target_(target) {
    const QFileInfo existing(linkPath);
    // Asked before exists(), which follows the link and says no when an old link's target is gone.
    if (existing.isSymLink()) {
        if (!QFile::remove(linkPath))
            throw Error(QStringLiteral("cannot replace the old link %1").arg(linkPath));
    } else if (existing.exists()) {
        throw Error(
            QStringLiteral("%1 exists and is not a link; it is left untouched").arg(linkPath));
    }
    if (!QFile::link(target, linkPath))
        throw Error(QStringLiteral("cannot link %1 to %2").arg(linkPath, target));
}

DeviceLink::~DeviceLink() {
    // Only our own link: another run may have replaced it meanwhile.
    if (QFileInfo(linkPath_).symLinkTarget() == target_)
        QFile::remove(linkPath_);
}

} // namespace korvo::sim
