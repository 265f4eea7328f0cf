// Oracle's Null handling and comparison functions: NVL, NVL2, DECODE, GREATEST and LEAST.

#include "hostdb/oracle/Call.h"
#include "hostdb/oracle/Decimal.h"
#include "hostdb/oracle/OracleFunctionSupport.h"

#include <QString>

namespace korvo::hostdb::oracle {

namespace {

// GREATEST and LEAST compare as the first argument's type.
void extreme(const Call& c, int direction) {
    // A single Null argument makes the whole result Null.
    if (c.anyNull()) {
        c.setNull();
        return;
    }
    int best = 0;
    if (c.isNumeric(0)) {
        Decimal bestValue = c.number(0);
        for (int i = 1; i < c.count(); ++i) {
            const Decimal v = c.number(i);
            // direction -1 reverses the test for LEAST. The comparison is strict, so the earliest
            // of equal arguments wins.
            if (compare(v, bestValue) * direction > 0) {
                best = i;
                bestValue = v;
            }
        }
        // A winner that was a number is returned untouched; a winning text comes back as its
        // number, so GREATEST(1, '10') gives the number 10.
        if (c.isNumeric(best)) {
            c.setValue(best);
        } else {
            c.setNumber(bestValue);
        }
        return;
    }
    QString bestText = c.text(0);
    for (int i = 1; i < c.count(); ++i) {
        const QString v = c.text(i);
        // Text is compared by character code, not by value: GREATEST('9', 10) gives '9'.
        if (QString::compare(v, bestText) * direction > 0) {
            bestText = v;
        }
    }
    c.setText(bestText);
}

} // namespace

void nvl(const Call& c) {
    c.setValue(c.isNull(0) ? 1 : 0);
}

void nvl2(const Call& c) {
    c.setValue(c.isNull(0) ? 2 : 1);
}

// DECODE compares as the first search value's type (numbers numerically) and returns as the
// first result's type; Null matches Null.
void decode(const Call& c) {
    if (c.count() < 3) {
        fail("ORA-00938: not enough arguments for function");
    }
    // Argument 0 is the value, followed by search and result pairs and perhaps a default. Six
    // arguments make two pairs with the default at index 5; five make two pairs without one, and
    // chosen starts at -1.
    const int searches = (c.count() - 1) / 2;
    // When the first search is Null, the value itself decides how to compare.
    const bool numeric = c.isNumeric(c.isNull(1) ? 0 : 1);
    int chosen = c.count() % 2 == 0 ? c.count() - 1 : -1;
    for (int k = 0; k < searches; ++k) {
        const int search = 1 + 2 * k;
        bool match = false;
        if (c.isNull(0) || c.isNull(search)) {
            match = c.isNull(0) && c.isNull(search);
        } else if (numeric) {
            // Searches are converted only when reached, so a text that is no number raises an
            // error only if no earlier pair matched.
            match = compare(c.number(0), c.number(search)) == 0;
        } else {
            match = c.text(0) == c.text(search);
        }
        if (match) {
            chosen = search + 1;
            break;
        }
    }
    // Argument 2, the first result, sets the type: DECODE(2, 1, 'a', 2, 5) gives the text '5'. If
    // that first result is Null, the chosen one keeps its own type.
    if (chosen < 0 || c.isNull(chosen)) {
        c.setNull();
    } else if (c.isNull(2) || c.isNumeric(2) == c.isNumeric(chosen)) {
        c.setValue(chosen);
    } else if (c.isNumeric(2)) {
        c.setNumber(c.number(chosen));
    } else {
        c.setText(c.text(chosen));
    }
}

void greatest(const Call& c) {
    extreme(c, 1);
}

void least(const Call& c) {
    extreme(c, -1);
}

} // namespace korvo::hostdb::oracle
