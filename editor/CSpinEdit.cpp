/*
 * Keeps the number only as the text of the line edit and reads it back through Position whenever a
 * step or the arrows' state needs it. The range limits stepping and sets the width, but validate
 * does not check it.
 */
#include "editor/CSpinEdit.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionSpinBox>

#include <algorithm>
#include <cmath>

CSpinEdit::CSpinEdit(bool real, QWidget* parent) : QAbstractSpinBox(parent), real_(real)
{
    setAlignment(Qt::AlignRight);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    setKeyboardTracking(true);
}

void CSpinEdit::SetRange(long long minimum, long long maximum)
{
    // Raising the maximum to at least the minimum keeps the bounds in the order std::clamp
    // requires in stepBy.
    minimum_ = minimum;
    maximum_ = std::max(minimum, maximum);
    updateGeometry();
}

QSize CSpinEdit::FittingSize(int editHeight) const
{
    // Applies the style and font first, so that the text is measured as it will be drawn.
    ensurePolished();
    const QFontMetrics metrics = lineEdit()->fontMetrics();
    int width = 0;
    // Both bounds are measured, as the minimum can be the longer text: -1000 to 5.
    for (long long bound : {minimum_, maximum_})
        width = std::max(width, metrics.horizontalAdvance(QString::number(bound)));
    // The edit keeps two pixels clear on either side of its text, and one for the cursor.
    const QMargins margins = lineEdit()->textMargins();
    width += margins.left() + margins.right() + 5;
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    return style()->sizeFromContents(QStyle::CT_SpinBox, &option, QSize(width, editHeight), this);
}

QSize CSpinEdit::sizeHint() const
{
    return FittingSize(lineEdit()->sizeHint().height()).expandedTo(QAbstractSpinBox::sizeHint());
}

QSize CSpinEdit::minimumSizeHint() const
{
    return FittingSize(lineEdit()->minimumSizeHint().height()).expandedTo(QAbstractSpinBox::minimumSizeHint());
}

QString CSpinEdit::Text() const { return lineEdit()->text(); }

void CSpinEdit::SetText(const QString& text) { lineEdit()->setText(text); }

long long CSpinEdit::Position() const
{
    bool ok = false;
    if (real_) {
        double value = Text().toDouble(&ok);
        if (!ok || !std::isfinite(value))
            return minimum_;
        // The clamp keeps the cast within long long; the cast drops the fraction, so 2.7 gives 2.
        return static_cast<long long>(std::clamp(value, -9.0e18, 9.0e18));
    }
    long long value = Text().toLongLong(&ok);
    return ok ? value : minimum_;
}

void CSpinEdit::stepBy(int steps)
{
    // Clamping first brings an outside number back to the edge before stepping: with 1 to 100, a
    // typed 250 steps down to 99. Unreadable text counts as the minimum.
    long long position = std::clamp(Position(), minimum_, maximum_);
    long long next = std::clamp(position + steps, minimum_, maximum_);
    SetText(QString::number(next));
    lineEdit()->selectAll();
}

QAbstractSpinBox::StepEnabled CSpinEdit::stepEnabled() const
{
    // Left unclamped, so above the maximum only the down arrow works.
    long long position = Position();
    StepEnabled enabled = StepNone;
    if (position < maximum_)
        enabled |= StepUpEnabled;
    if (position > minimum_)
        enabled |= StepDownEnabled;
    return enabled;
}

QValidator::State CSpinEdit::validate(QString& input, int&) const
{
    static const QRegularExpression integer(QStringLiteral("^-?\\d*$"));
    static const QRegularExpression real(QStringLiteral("^-?\\d*\\.?\\d*(e[-+]?\\d*)?$"),
                                         QRegularExpression::CaseInsensitiveOption);
    if (!(real_ ? real : integer).match(input).hasMatch())
        return QValidator::Invalid;
    // Without a digit, as in "-" or an empty field, typing may go on but the text is not yet
    // acceptable.
    return input.contains(QRegularExpression(QStringLiteral("\\d"))) ? QValidator::Acceptable : QValidator::Intermediate;
}

void CSpinEdit::fixup(QString&) const {}
