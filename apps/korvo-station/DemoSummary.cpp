#include "DemoSummary.h"

#include "TablePrinter.h"

void DemoSummary::print(QTextStream& out, korvo::db::Connection& connection) {
    out << "Demo database: " << connection.description() << "\n";
    TablePrinter::print(out, connection.run(QStringLiteral("select sysdate \"Agora\" from dual"), {}));
}
