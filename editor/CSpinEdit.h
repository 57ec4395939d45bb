#pragma once
// A number field with arrows: the arrows and arrow keys step within the range, while a typed
// number is kept as typed, inside the range or not. Integer fields take whole numbers; real
// fields also take a fraction, and the arrows step from its whole part.

#include <QAbstractSpinBox>

class CSpinEdit : public QAbstractSpinBox {
    Q_OBJECT
public:
    CSpinEdit(bool real, QWidget* parent = nullptr);

    void SetRange(long long minimum, long long maximum);
    long long Minimum() const { return minimum_; }
    long long Maximum() const { return maximum_; }
    QString Text() const;
    void SetText(const QString& text);
    void stepBy(int steps) override;
    // Wide enough for the widest number of the range.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    StepEnabled stepEnabled() const override;
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;

private:
    long long Position() const;
    // The box around a text of the range's widest number, editHeight high.
    QSize FittingSize(int editHeight) const;

    bool real_;
    long long minimum_ = 0;
    long long maximum_ = 100;
};
