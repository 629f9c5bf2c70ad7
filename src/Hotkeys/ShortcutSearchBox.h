#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QToolButton;

// The Shortcuts page's search field: a magnifying glass, the text and, while there is text, a
// clear button, on a rounded control-background field with the control edge, which turns to the
// ring's colour while the text has the focus. It takes the edit and the button it is given as its
// children.
class ShortcutSearchBox : public QWidget
{
public:
    ShortcutSearchBox(QLineEdit *edit, QToolButton *clear, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateIcons();

    QLabel *m_glass;
    QLineEdit *m_edit;
    QToolButton *m_clear;
};
