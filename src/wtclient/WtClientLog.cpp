#include "WtClientLog.h"

Q_LOGGING_CATEGORY(lcWtClient, "korvo.wtclient", QtWarningMsg)
