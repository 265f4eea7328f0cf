/*
 * Defines the log category that the station's messages are written to.
 */
#include "station/StationLog.h"

// Messages below info level are dropped unless the logging rules enable them.
Q_LOGGING_CATEGORY(lcStation, "korvo.station", QtInfoMsg)
