#pragma once

#include <QLoggingCategory>

// Technical log of the station controller and its reading cycle ("korvo.station").
Q_DECLARE_LOGGING_CATEGORY(lcStation)
