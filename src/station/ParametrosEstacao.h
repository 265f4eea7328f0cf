#pragma once

#include <QString>

namespace korvo::station {

// The station's own settings, from the [Station] section of the settings file (korvo.ini):
// how equipment messages are framed, how long an idle equipment connection is kept, which
// interface the station listens on, how many monitor lines are kept.
struct ParametrosEstacao {
    // A message from equipment that sends no terminator ends when nothing more arrives for
    // this long. One message is written in one go, so its pieces arrive within a few
    // milliseconds on a plant network (40 ms with delayed acknowledgements), while boxes follow
    // each other a second or so apart: 200 ms keeps two boxes apart and never cuts one.
    int messageGapMs = 200;
    // A message that grows past this many bytes without ending is malformed.
    int messageMaxBytes = 256;
    // An equipment connection that has sent nothing for this long is closed.
    int idleClientSeconds = 300;
    // The interface a listening link binds to; empty: every interface.
    QString listenAddress;
    // The monitor log keeps this many lines in memory.
    int monitorLines = 5000;

    // The values of the settings file, each outside its sensible range replaced by its default.
    static ParametrosEstacao ler();
};

} // namespace korvo::station
