#pragma once

#include "platform/Error.h"

namespace korvo::db {

// A failed statement: the database's message and the statement it came from. Secrets in the
// statement (a role password) are masked before they reach the message.
class DatabaseError : public Error {
public:
    DatabaseError(const QString& message, const QString& statement = {});

    const QString& statement() const { return statement_; }

    // The statement with the word after IDENTIFIED BY masked.
    static QString maskSecrets(const QString& sql);

private:
    QString statement_;
};

} // namespace korvo::db
