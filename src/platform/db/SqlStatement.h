#pragma once

#include <QList>
#include <QString>

namespace korvo::db {

// A fixed statement the system sends, registered in the catalog when the program starts so
// that a plant's database administrator can list every statement (name, where used, text).
class SqlStatement {
public:
    SqlStatement(const char* name, const char* usedBy, const char* text);

    QString name() const { return QString::fromUtf8(name_); }
    QString usedBy() const { return QString::fromUtf8(usedBy_); }
    QString text() const { return QString::fromUtf8(text_); }
    operator QString() const { return text(); }

    // Every statement registered so far, in registration order.
    static const QList<const SqlStatement*>& catalog();

private:
    const char* name_;
    const char* usedBy_;
    const char* text_;
};

} // namespace korvo::db
