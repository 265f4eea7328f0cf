#include "dialogs/TNumEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QMetaMethod>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

#include <utility>

namespace korvo::dialogs {

namespace {

constexpr QChar kBackspace(0x08);
constexpr QChar kMinus(u'-');
constexpr int kHorizontalMargin = 2; // the edit's own gap between frame and text

QChar decimalSeparator() {
    return QLocale().decimalPoint().at(0);
}

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// The character a key types, or a null character for keys that type nothing (navigation,
// shortcuts: those keep the edit's own handling).
QChar typedCharacter(const QKeyEvent& event) {
    if (event.key() == Qt::Key_Backspace)
        return kBackspace;
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return {};
    const QString text = event.text();
    if (text.size() != 1 || !text.at(0).isPrint())
        return {};
    return text.at(0);
}

} // namespace

TNumEdit::TNumEdit(QWidget* parent) : QLineEdit(parent) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValue(0);
}

double TNumEdit::parse(const QString& text) {
    const QChar separator = decimalSeparator();
    QString number = QStringLiteral("0");
    bool separatorSeen = false;
    for (const QChar c : text) {
        if (isDigit(c)) {
            number += c;
        } else if (c == separator && !separatorSeen) {
            number += u'.';
            separatorSeen = true;
        }
    }
    double result = number.toDouble();
    if (number != QLatin1String("0") && text.startsWith(kMinus))
        result = -result;
    return result;
}

QString TNumEdit::fixedText(double value, int decimals) {
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'f', decimals);
}

double TNumEdit::value() const {
    return parse(text());
}

void TNumEdit::setValue(double value) {
    setText(fixedText(value, FDecimals));
    if (hasFocus())
        selectAll();
    update();
}

void TNumEdit::setDecimals(int decimals) {
    const double current = value();
    FDecimals = qBound(0, decimals, 255);
    setValue(current);
}

void TNumEdit::setShowSeparator(bool show) {
    FShowSeparator = show;
    update();
}

void TNumEdit::setTextAlignment(Qt::Alignment alignment) {
    setAlignment((alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
    if (hasFocus())
        selectAll();
    update();
}

void TNumEdit::beep() {
    QApplication::beep();
}

bool TNumEdit::allSelected() const {
    return hasSelectedText() && selectedText().size() == text().size();
}

void TNumEdit::keyPressEvent(QKeyEvent* event) {
    const QChar typed = typedCharacter(*event);
    if (typed.isNull()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const QChar key = KeyPress(typed);
    if (key.isNull() || !fitsWidth(key)) {
        event->accept();
        return;
    }
    if (key == typed) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    QKeyEvent replaced(event->type(), event->key(), event->modifiers(), QString(key));
    QLineEdit::keyPressEvent(&replaced);
}

QChar TNumEdit::KeyPress(QChar key) {
    if (key == u',' || key == u'.')
        key = decimalSeparator();
    if (!isAcceptedKey(key)) {
        beep();
        return {};
    }
    if (key == kMinus) {
        if (allSelected())
            return key;
        toggleSign();
        return {};
    }
    if (key == decimalSeparator())
        return decimalSeparatorKey(key);
    return digitKey(key);
}

bool TNumEdit::isAcceptedKey(QChar key) const {
    const QChar separator = decimalSeparator();
    if (!isDigit(key) && key != separator && key != kMinus && key != kBackspace)
        return false;
    // Nothing may stand before the sign of a negative number.
    if (value() < 0 && cursorPosition() == 0 && !hasSelectedText() && key != kMinus)
        return false;
    return !(key == separator && FDecimals == 0);
}

void TNumEdit::toggleSign() {
    const double current = value();
    const int caret = cursorPosition();
    if (current > 0) {
        setText(kMinus + text());
        setCursorPosition(caret + 1);
    } else if (current < 0) {
        setText(text().mid(1));
        setCursorPosition(qMax(0, caret - 1));
    }
}

QChar TNumEdit::decimalSeparatorKey(QChar key) {
    const qsizetype existing = text().indexOf(key);
    if (existing >= 0 && !allSelected()) {
        setCursorPosition(int(existing) + 1);
        return {};
    }
    if (!allSelected()) {
        const int caret = hasSelectedText() ? selectionStart() : cursorPosition();
        if (text().size() - caret > FDecimals) {
            setText(text().left(caret + FDecimals));
            setCursorPosition(caret);
        }
    }
    return key;
}

QChar TNumEdit::digitKey(QChar key) {
    const qsizetype separator = text().indexOf(decimalSeparator());
    const int caret = cursorPosition();
    const bool decimalsFull = separator >= 0 && text().size() - separator - 1 >= FDecimals;
    if (separator < 0 || caret <= separator || hasSelectedText() || !decimalsFull)
        return key;
    if (caret < text().size()) {
        setText(text().chopped(1));
        setCursorPosition(caret);
        return key;
    }
    if (key == kBackspace)
        return key;
    beep();
    return {};
}

// The edit does not scroll sideways: typing stops at its width.
bool TNumEdit::fitsWidth(QChar key) const {
    if (key == kBackspace)
        return true;
    QString next = text();
    if (hasSelectedText())
        next.remove(selectionStart(), selectedText().size());
    const QRect contents = contentsRect().marginsRemoved(textMargins());
    return fontMetrics().horizontalAdvance(next + key) <= contents.width() - 2 * kHorizontalMargin;
}

void TNumEdit::focusInEvent(QFocusEvent* event) {
    if (!keepingFocus_)
        setText(fixedText(value(), FDecimals));
    keepingFocus_ = false;
    focused_ = true;
    QLineEdit::focusInEvent(event);
    selectAll();
    selectOnClick_ = event->reason() == Qt::MouseFocusReason;
}

void TNumEdit::mousePressEvent(QMouseEvent* event) {
    QLineEdit::mousePressEvent(event);
    if (selectOnClick_)
        selectAll();
    selectOnClick_ = false;
}

bool TNumEdit::outOfRange() const {
    if (FMaxValue == 0 && FMinValue == 0)
        return false;
    const double current = value();
    return current > FMaxValue || current < FMinValue;
}

void TNumEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // Leaving the window or opening a menu is not leaving the field; an edit that is told to
    // lose a focus it never got (another edit taking its focus back) has nothing to check.
    const bool leavingField = std::exchange(focused_, false) &&
                              event->reason() != Qt::ActiveWindowFocusReason &&
                              event->reason() != Qt::PopupFocusReason;
    if (leavingField && outOfRange()) {
        if (isSignalConnected(QMetaMethod::fromSignal(&TNumEdit::OnOutOfRange)))
            emit OnOutOfRange();
        else
            beep();
        keepingFocus_ = true;
        setFocus(Qt::OtherFocusReason);
        selectAll();
    }
    update();
}

QString TNumEdit::displayText() const {
    if (!FShowSeparator)
        return fixedText(value(), FDecimals);
    return QLocale().toString(value(), 'f', FDecimals);
}

void TNumEdit::paintEvent(QPaintEvent* event) {
    if (hasFocus()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);
    QRect area = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this);
    area = area.marginsRemoved(textMargins()).adjusted(kHorizontalMargin, 0, -kHorizontalMargin, 0);
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    painter.setPen(palette().color(group, QPalette::Text));
    painter.setFont(font());
    painter.drawText(area, int(alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter,
                     displayText());
}

} // namespace korvo::dialogs
