#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

// A sheet that asks for a name, in the design system's sheet card: the heading, an optional
// explanation and the name field under them, and at the right "Cancel" and the confirming
// button, prominent and the default.
// Each time it is shown the field starts from the given name, selected and focused, so Return
// takes the name as it is and typing replaces it.
//
// A sheet that refuses a blank name disables its confirming button while the name is blank and
// stays open when asked to accept one; otherwise a blank name is the caller's to judge. Either
// way `name()` is the text trimmed of white space.
class DSNameSheet : public QDialog
{
    Q_OBJECT

public:
    struct Texts
    {
        QString title;
        QString description; // none when empty
        QString placeholder;
        QString confirm;
    };
    enum class Blank { Refused, Allowed };

    DSNameSheet(QWidget *parent, const Texts &texts, const QString &initialName, Blank blank);

    QLineEdit *field() const { return m_field; }
    QPushButton *confirmButton() const { return m_confirm; }
    QString name() const;

    void accept() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString m_initialName;
    Blank m_blank;
    QLineEdit *m_field;
    QPushButton *m_confirm;
};
