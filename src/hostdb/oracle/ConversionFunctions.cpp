// Conversion with format models and NLS settings: TO_CHAR, TO_NUMBER and TO_DATE, and the
// session's numeric characters and date language they read.

#include "hostdb/SessionState.h"
#include "hostdb/oracle/Call.h"
#include "hostdb/oracle/DateModel.h"
#include "hostdb/oracle/NumberModel.h"
#include "hostdb/oracle/OracleFunctionSupport.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <memory>

namespace korvo::hostdb::oracle {

// The separators follow the session, while the language starts as Portuguese until a parameter
// changes it.
Nls sessionNls(const SessionState& session) {
    return Nls{session.decimalSeparator, session.groupSeparator, Language::Portuguese};
}

// Reads NAME=VALUE pairs from left to right and overwrites the matching fields of nls, so a
// repeated name takes its last value. "NLS_NUMERIC_CHARACTERS=',.' NLS_DATE_LANGUAGE=AMERICAN"
// sets a decimal comma, a group point and English. When a later pair fails, earlier ones have
// already changed nls.
void applyNlsParameters(Nls& nls, const QString& text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    const auto skipBlanks = [&] {
        while (i < n && text[i].isSpace()) {
            ++i;
        }
    };
    for (;;) {
        skipBlanks();
        // The end of the text is accepted only here, between pairs, so empty or blank text changes
        // nothing.
        if (i >= n) {
            return;
        }
        const qsizetype nameStart = i;
        while (i < n && (text[i].isLetter() || text[i] == QLatin1Char('_'))) {
            ++i;
        }
        const QString name = text.mid(nameStart, i - nameStart).toUpper();
        skipBlanks();
        if (name.isEmpty() || i >= n || text[i] != QLatin1Char('=')) {
            fail(kBadNlsParameter);
        }
        ++i;
        skipBlanks();
        QString value;
        // A quoted value may hold blanks, as 'BRAZILIAN PORTUGUESE' does; an unquoted one ends at
        // the first blank.
        if (i < n && text[i] == QLatin1Char('\'')) {
            const qsizetype close = text.indexOf(QLatin1Char('\''), i + 1);
            if (close < 0) {
                fail(kBadNlsParameter);
            }
            value = text.mid(i + 1, close - i - 1);
            i = close + 1;
        } else {
            const qsizetype start = i;
            while (i < n && !text[i].isSpace()) {
                ++i;
            }
            value = text.mid(start, i - start);
        }
        if (name == QLatin1String("NLS_NUMERIC_CHARACTERS")) {
            const auto forbidden = [](QChar c) {
                return isDigit(c) || QStringLiteral("+-<>").contains(c);
            };
            // Exactly two different characters are needed, decimal first and group second. A digit
            // or sign as separator could not be told from the number itself.
            if (value.size() != 2 || value[0] == value[1] || forbidden(value[0]) ||
                forbidden(value[1])) {
                fail(kBadNlsParameter);
            }
            nls.decimal = value[0];
            nls.group = value[1];
        } else if (name == QLatin1String("NLS_DATE_LANGUAGE")) {
            // Case and repeated blanks do not matter in a language name.
            const QString language = value.simplified().toUpper();
            if (language == QLatin1String("AMERICAN") || language == QLatin1String("ENGLISH")) {
                nls.language = Language::English;
            } else if (language == QLatin1String("BRAZILIAN PORTUGUESE") ||
                       language == QLatin1String("PORTUGUESE")) {
                nls.language = Language::Portuguese;
            } else {
                fail(kBadNlsParameter);
            }
        } else if (name != QLatin1String("NLS_CURRENCY") &&
                   name != QLatin1String("NLS_ISO_CURRENCY") &&
                   name != QLatin1String("NLS_CALENDAR")) {
            // The two currency names and NLS_CALENDAR are accepted without effect; any other name
            // is an error.
            fail(kBadNlsParameter);
        }
    }
}

// i is the position of the optional NLS argument; a call with fewer arguments gets the session's
// settings alone.
Nls nlsOf(const Call& c, int i) {
    Nls nls = sessionNls(c.session());
    if (i < c.count()) {
        applyNlsParameters(nls, c.text(i));
    }
    return nls;
}

QStringList words(const char* utf8) {
    // Splits at each single blank, so a list must not hold double blanks, and a name in it cannot
    // contain one.
    return QString::fromUtf8(utf8).split(QLatin1Char(' '));
}

// The lists are built on first use and live until the process ends, so the reference stays valid.
// Months start at January and days at Sunday; both languages must keep the same order.
const Names& namesOf(Language language) {
    static const Names portuguese{
        words("JANEIRO FEVEREIRO MARÇO ABRIL MAIO JUNHO JULHO AGOSTO SETEMBRO OUTUBRO NOVEMBRO "
              "DEZEMBRO"),
        words("JAN FEV MAR ABR MAI JUN JUL AGO SET OUT NOV DEZ"),
        words("DOMINGO SEGUNDA-FEIRA TERÇA-FEIRA QUARTA-FEIRA QUINTA-FEIRA SEXTA-FEIRA SÁBADO"),
        words("DOM SEG TER QUA QUI SEX SÁB")};
    static const Names english{
        words("JANUARY FEBRUARY MARCH APRIL MAY JUNE JULY AUGUST SEPTEMBER OCTOBER NOVEMBER "
              "DECEMBER"),
        words("JAN FEB MAR APR MAY JUN JUL AUG SEP OCT NOV DEC"),
        words("SUNDAY MONDAY TUESDAY WEDNESDAY THURSDAY FRIDAY SATURDAY"),
        words("SUN MON TUE WED THU FRI SAT")};
    return language == Language::English ? english : portuguese;
}

// Gives 13 for the Portuguese day names, from SEGUNDA-FEIRA, and 0 for an empty list.
qsizetype longest(const QStringList& list) {
    qsizetype width = 0;
    for (const QString& s : list) {
        width = std::max(width, s.size());
    }
    return width;
}

namespace {

// A date format model read once per statement: SQLite keeps it while the model argument stays
// the same (a literal, or one bound value), so its rows do not parse it again.
void formatDate(const Call& c, const QString& text, Language language) {
    // Only the parsed model is kept. The language is passed on each row, so it may change while
    // the model stays.
    if (const auto* kept = static_cast<const DateModel*>(c.kept(1))) {
        c.setText(kept->format(c.date(0), language));
        return;
    }
    auto fresh = std::make_unique<DateModel>(text);
    // The model is used before it is handed over, because SQLite may destroy it inside keep. Until
    // release, the unique_ptr frees it if format or the date conversion throws.
    c.setText(fresh->format(c.date(0), language));
    c.keep(1, fresh.release(), [](void* kept) { delete static_cast<DateModel*>(kept); });
}

} // namespace

void toChar(const Call& c) {
    if (c.isNull(0)) {
        c.setNull();
        return;
    }
    // Without a model a number gets its plain digits, and so does a date held as a day number.
    if (c.count() == 1) {
        c.setText(c.text(0));
        return;
    }
    if (c.anyNull()) {
        c.setNull();
        return;
    }
    const Nls nls = nlsOf(c, 2);
    const QString model = c.text(1);
    // The model's look, not the argument's type, decides between number and date. With a date
    // model, a text argument is first read in the session's date format.
    if (NumberModel::looksNumeric(model)) {
        c.setText(NumberModel(model).format(c.number(0), nls));
    } else {
        formatDate(c, model, nls.language);
    }
}

void toNumber(const Call& c) {
    if (c.anyNull()) {
        c.setNull();
        return;
    }
    // An argument that is already a number is returned before the model is looked at, so even an
    // unsuitable model raises no error here.
    if (c.isNumeric(0)) {
        c.setValue(0);
        return;
    }
    // Without a model, text is read with the session's decimal separator.
    if (c.count() == 1) {
        c.setNumber(c.number(0));
        return;
    }
    const QString model = c.text(1);
    if (!NumberModel::looksNumeric(model)) {
        fail(kBadNumberModel);
    }
    // Here the separators come from the third argument if there is one, otherwise from the
    // session.
    c.setNumber(NumberModel(model).parse(c.text(0), nlsOf(c, 2)));
}

void toDate(const Call& c) {
    if (c.anyNull()) {
        c.setNull();
        return;
    }
    const SessionState& session = c.session();
    const Nls nls = nlsOf(c, 2);
    // With one argument the session's date format serves as the model.
    const DateModel model(c.count() > 1 ? c.text(1) : session.dateFormat);
    // Text gets one attempt, and its error goes straight to the caller.
    if (!c.isNumeric(0)) {
        c.setReal(model.parse(c.text(0), nls.language, session));
        return;
    }
    // A number is read through its digits (20240131 with YYYYMMDD); failing that it is taken
    // as a date, which Oracle would first show in the session's date format.
    try {
        c.setReal(model.parse(c.text(0), nls.language, session));
    } catch (const OraError& asNumber) {
        // The second attempt treats the number as a day number, writes it in the session's format
        // and reads that text with the model, so it succeeds only where the two formats fit each
        // other.
        const QString shown = DateModel(session.dateFormat).format(c.real(0), nls.language);
        try {
            c.setReal(model.parse(shown, nls.language, session));
        } catch (const OraError&) {
            // If both attempts fail, the first error is reported, since it concerns the digits the
            // caller passed rather than the text made from them.
            throw asNumber;
        }
    }
}

} // namespace korvo::hostdb::oracle
