#include "labels/LabelsLog.h"

Q_LOGGING_CATEGORY(lcLabels, "korvo.labels", QtInfoMsg)
