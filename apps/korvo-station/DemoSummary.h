#pragma once

#include "platform/db/Connection.h"

#include <QTextStream>

// The short table of what the demo database holds: lines and their equipment, products,
// today's orders and items, layouts.
class DemoSummary {
public:
    static void print(QTextStream& out, korvo::db::Connection& connection);
};
