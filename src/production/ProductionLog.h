#pragma once

#include <QLoggingCategory>

// Technical log of the production steps of the reading cycle ("korvo.production").
Q_DECLARE_LOGGING_CATEGORY(lcProduction)
