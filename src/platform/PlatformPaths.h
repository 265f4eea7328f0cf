#pragma once

#include <QString>

namespace korvo {

// Where things are on this workstation.
class PlatformPaths {
public:
    // The folder of the running program (the host's executable), also before an application
    // object exists.
    static QString executableFolder();
    // The station's settings file: KORVO_INI when set, else korvo.ini beside the program.
    static QString configurationFile();
};

} // namespace korvo
