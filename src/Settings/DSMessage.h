#pragma once

#include <QDialog>

class DSLabel;
class QPushButton;

// A short message in the design system, for what the program says about itself (its version,
// where updates come from): on the window's ground a card with the brand mark, a heading and a
// plain-text explanation, and under it one button without an icon, prominent and the default, so
// Return and Escape both close it.
class DSMessage : public QDialog
{
    Q_OBJECT
public:
    DSMessage(const QString &windowTitle, const QString &heading, const QString &text, QWidget *parent = nullptr);

    QString heading() const;
    QString text() const;
    QPushButton *button() const { return m_button; }

private:
    DSLabel *m_heading;
    DSLabel *m_text;
    QPushButton *m_button;
};
