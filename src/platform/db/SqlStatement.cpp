#include "platform/db/SqlStatement.h"

namespace korvo::db {

namespace {
// Filled during static initialisation only and read-only afterwards.
QList<const SqlStatement*>& registry() {
    static QList<const SqlStatement*> list;
    return list;
}
} // namespace

SqlStatement::SqlStatement(const char* name, const char* usedBy, const char* text)
    : name_(name), usedBy_(usedBy), text_(text) {
    registry().append(this);
}

const QList<const SqlStatement*>& SqlStatement::catalog() {
    return registry();
}

} // namespace korvo::db
