#pragma once

#include "hostdb/oracle/OracleFunctionSupport.h"

#include <QString>

#include <vector>

namespace korvo::hostdb::oracle {

// A date format model of TO_CHAR and TO_DATE (YYYY, RR, MON, DD, HH24, MI, SS, ..., quoted
// text, FM and FX), read once and then applied to a day number or a text.
class DateModel {
public:
    // Throws ORA-01821 when an element is not a date element.
    explicit DateModel(const QString& model);

    QString format(double days, Language language) const;

    // TO_DATE, with Oracle's leniency: any punctuation matches any punctuation, numbers may
    // have fewer digits than their element, and the text may end before the model does (the
    // missing parts default to the current year and month, day 1, midnight).
    double parse(const QString& text, Language language, const SessionState& session) const;

private:
    enum class DateElement {
        Literal,
        Quoted,
        Fm,
        Fx,
        Syyyy,
        Yyyy,
        Yyy,
        Yy,
        Y,
        Iyyy,
        Iyy,
        Iy,
        Rrrr,
        Rr,
        Mm,
        Mon,
        Month,
        Rm,
        Dd,
        Ddd,
        D,
        Dy,
        Day,
        Hh,
        Hh24,
        Mi,
        Ss,
        Sssss,
        Am,
        AmDots,
        J,
        Q,
        Ww,
        Iw,
        W,
        Cc,
        Scc
    };

    enum class LetterCase { Upper, Capital, Lower };

    struct DateToken {
        DateElement element = DateElement::Literal;
        QString text;
        LetterCase letterCase = LetterCase::Upper;
    };

    // The fields TO_DATE read, resolved into a day number once the text is read.
    struct Fields;

    static bool isSeparator(DateElement e);
    static LetterCase caseOf(const QString& raw);
    static QString applyCase(const QString& upper, LetterCase letterCase);

    std::vector<DateToken> tokens_;
};

} // namespace korvo::hostdb::oracle
