/*
 * Defines the simulator's log category, silent below warnings unless logging rules change it.
 */
#include "SimLog.h"

Q_LOGGING_CATEGORY(lcSim, "korvo.sim", QtWarningMsg)
