#pragma once

#include "hostdb/oracle/Decimal.h"
#include "hostdb/oracle/OracleFunctionSupport.h"

#include <QString>

#include <string>

namespace korvo::hostdb::oracle {

// A number format model of TO_CHAR and TO_NUMBER: 9, 0, the group and decimal characters,
// $, B, V, S, MI, PR, EEEE, X and TM, with FM.
class NumberModel {
public:
    // A number model is made of number elements only and has a digit position (or is X or TM);
    // date models either lack digits or hold letters no number element has (HH24).
    static bool looksNumeric(const QString& model);

    // Throws ORA-01481 when the model is not a number model.
    explicit NumberModel(const QString& model);

    QString format(const Decimal& value, const Nls& nls) const;

    // TO_NUMBER with a model: the model's sign, currency, group and decimal characters are
    // accepted where it has them; more digits than it has positions is an invalid number.
    Decimal parse(const QString& input, const Nls& nls) const;

private:
    enum class Mode { Fixed, Scientific, Hex, Text, TextScientific };
    enum class Sign { Auto, Leading, Trailing, Minus, Brackets };

    // X positions, optionally after leading 0s; x in lower case gives lower-case digits.
    void parseHex(const QString& model);
    QString formatHex(const Decimal& value) const;
    Decimal parseHexText(const QString& s) const;
    size_t digitSlots() const;
    QChar decimalChar(const Nls& nls) const;
    // Without FM the result has a fixed width: the model's positions plus one for the sign.
    qsizetype width() const;
    QString decorate(const QString& core, bool negative) const;

    Mode mode_ = Mode::Fixed;
    Sign sign_ = Sign::Auto;
    bool fm_ = false;
    bool dollar_ = false;
    bool blankZero_ = false;
    std::string integer_;  // '9', '0', 'G' and ',' positions left of the decimal character
    std::string fraction_; // '9' and '0' positions right of it
    char decimal_ = 0;     // 'D', '.' or none
    int vDigits_ = 0;
    qsizetype hexSlots_ = 0;
    qsizetype hexZeros_ = 0;
    bool hexLower_ = false;
};

} // namespace korvo::hostdb::oracle
