#pragma once

#include <QStringView>

namespace korvo::db {

// Names of parameters and columns, which the database compares without regard to case.
class SqlName {
public:
    // The same as QStringView::compare(..., Qt::CaseInsensitive) == 0, without its Unicode
    // folding for the ASCII names that statements use: a box looks up hundreds of them.
    static bool equal(QStringView a, QStringView b) {
        // Qt folds case one UTF-16 unit at a time: names of another length never match.
        return a.size() == b.size() && equalOfSameSize(a, b);
    }

private:
    static bool equalOfSameSize(QStringView a, QStringView b);
};

} // namespace korvo::db
