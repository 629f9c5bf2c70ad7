#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QToolButton;

// The Shortcuts page's search field: a magnifying glass, the text and, while there is text, a
// clear button, on a rounded control-background field with a separator border. It takes the
// edit and the button it is given as its children.
class ShortcutSearchBox : public QWidget
{
public:
    ShortcutSearchBox(QLineEdit *edit, QToolButton *clear, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *) override;
    void changeEvent(QEvent *event) override;

private:
    void updateIcons();

    QLabel *m_glass;
    QToolButton *m_clear;
};
