#pragma once

#include <QLoggingCategory>

// Technical log of the label subsystem (layouts, label jobs, printer output).
Q_DECLARE_LOGGING_CATEGORY(lcLabels)
