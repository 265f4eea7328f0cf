#pragma once

#include <QLineEdit>

namespace korvo::dialogs {

// A one-line edit box for one number with a fixed number of decimals, on the process locale.
// It refuses keys that are not part of a number, keeps at most Decimals digits after the
// decimal separator, toggles the sign with the minus key, checks an optional range when the
// focus leaves, and shows its value formatted while it does not have the focus.
class TNumEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TNumEdit(QWidget* parent = nullptr);

    double value() const;
    void setValue(double value);
    int decimals() const { return FDecimals; }
    void setDecimals(int decimals);
    // Both 0: no range.
    double maxValue() const { return FMaxValue; }
    void setMaxValue(double value) { FMaxValue = value; }
    double minValue() const { return FMinValue; }
    void setMinValue(double value) { FMinValue = value; }
    bool showSeparator() const { return FShowSeparator; }
    void setShowSeparator(bool show);
    // Left, right (the default) or centred, focused or not.
    void setTextAlignment(Qt::Alignment alignment);

    // The value of a text: its digits and first decimal separator, negative when it begins
    // with "-"; anything else in it is ignored.
    static double parse(const QString& text);
    // Fixed format with the given decimals, without thousands separators.
    static QString fixedText(double value, int decimals);

signals:
    // The value lies outside the range when the focus leaves; without a receiver, a beep.
    void OnOutOfRange();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    virtual void beep();

private:
    // The key to hand on to the edit, or a null character when the key is dropped.
    QChar KeyPress(QChar key);
    bool isAcceptedKey(QChar key) const;
    void toggleSign();
    QChar decimalSeparatorKey(QChar key);
    QChar digitKey(QChar key);
    bool allSelected() const;
    bool outOfRange() const;
    bool fitsWidth(QChar key) const;
    QString displayText() const;

    int FDecimals = 2;
    double FMaxValue = 0;
    double FMinValue = 0;
    bool FShowSeparator = true;
    bool selectOnClick_ = false;
    bool keepingFocus_ = false;
    bool focused_ = false;
};

} // namespace korvo::dialogs
