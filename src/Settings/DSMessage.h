#pragma once

#include <QDialog>
#include <QList>

class DSLabel;
class QPushButton;

// A message or an alert in the design system: on the window's ground a card with the brand mark,
// a heading and a plain-text explanation, and under it a row of buttons without icons.
//
// A message about the program itself (its version, where updates come from) has one "OK", which
// Return and Escape both close. An alert's buttons each have a role. The default button, the one
// Return presses wherever the focus is, stands at the right in the prominent look: the Cancel
// button when there is one, so that Return never destroys anything, else the first Accept button.
// Escape and the window's close answer like Cancel. A destructive button says so in the
// destructive colour; Space presses the button that has the focus.
//
// An Accept or destructive button closes the dialog accepted; anything else closes it rejected,
// so a caller acts on `accepted` alone.
class DSMessage : public QDialog
{
    Q_OBJECT
public:
    enum class Role {
        Accept, // goes ahead and changes nothing that cannot be had again ("OK")
        Cancel, // leaves everything as it was
        Destructive, // goes ahead and destroys something ("Delete")
    };
    struct Choice
    {
        QString title;
        Role role = Role::Accept;
    };

    // A message with one "OK".
    DSMessage(const QString &windowTitle, const QString &heading, const QString &text, QWidget *parent = nullptr);
    // An alert with `choices`, left to right (the default one is moved to the right end).
    DSMessage(const QString &windowTitle, const QString &heading, const QString &text, const QList<Choice> &choices,
        QWidget *parent = nullptr);

    QString heading() const;
    QString text() const;
    // The default button.
    QPushButton *button() const { return m_default; }
    // The first button of `role`, if any.
    QPushButton *button(Role role) const;
    // Left to right.
    QList<QPushButton *> buttons() const { return m_buttons; }
    Role role(const QPushButton *button) const;
    // The button that closed the dialog; none after Escape or the window's close.
    QPushButton *clickedButton() const { return m_clicked; }

private:
    DSLabel *m_heading;
    DSLabel *m_text;
    QList<QPushButton *> m_buttons;
    QList<Role> m_roles;
    QPushButton *m_default = nullptr;
    QPushButton *m_clicked = nullptr;
};
