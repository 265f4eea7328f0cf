#include "production/ProductionLog.h"

Q_LOGGING_CATEGORY(lcProduction, "korvo.production", QtInfoMsg)
