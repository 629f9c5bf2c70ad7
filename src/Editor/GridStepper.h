#pragma once

#include <QSpinBox>

// The grid-divisions stepper: 4 to 32, showing its value as "12×12".
class GridStepper : public QSpinBox
{
    Q_OBJECT
public:
    explicit GridStepper(QWidget *parent = nullptr);

protected:
    QString textFromValue(int value) const override;
    int valueFromText(const QString &text) const override;
    QValidator::State validate(QString &input, int &pos) const override;
};
