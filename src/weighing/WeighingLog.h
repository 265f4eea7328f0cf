#pragma once

#include <QLoggingCategory>

// Technical log of the scale and reader ports ("korvo.weighing").
Q_DECLARE_LOGGING_CATEGORY(lcWeighing)
