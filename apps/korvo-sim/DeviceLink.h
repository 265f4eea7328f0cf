#pragma once

#include <QString>

namespace korvo::sim {

// A symbolic link under the work folder's dosdevices through which the station finds a COM
// port; removed again when the run ends.
class DeviceLink {
public:
    // Replaces a link left behind by an earlier run; throws korvo::Error when something else
    // has the name or the link cannot be made.
    DeviceLink(const QString& linkPath, const QString& target);
    ~DeviceLink();

    DeviceLink(const DeviceLink&) = delete;
    DeviceLink& operator=(const DeviceLink&) = delete;

    QString path() const { return linkPath_; }

private:
    QString linkPath_;
    QString target_;
};

} // namespace korvo::sim
