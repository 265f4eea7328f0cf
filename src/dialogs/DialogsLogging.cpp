#include "dialogs/DialogsLogging.h"

Q_LOGGING_CATEGORY(lcDialogs, "korvo.dialogs", QtInfoMsg)
