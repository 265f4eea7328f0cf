#include "weighing/WeighingLog.h"

Q_LOGGING_CATEGORY(lcWeighing, "korvo.weighing", QtInfoMsg)
