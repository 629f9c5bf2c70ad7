#pragma once

#include <QAccessibleWidget>

class QAbstractButton;

// The accessibility tree's view of every button-like control (switches, check boxes, segments,
// swatches, sidebar rows, push buttons). Its press and toggle actions click the control, so an
// assistive technology reaches the same handlers as the pointer and the keyboard, and what the
// control shows is what was stored. (Qt's own toggle action flips the check mark without the
// click the controls' handlers listen to.)
class DSButtonAccessible : public QAccessibleWidget
{
public:
    explicit DSButtonAccessible(QAbstractButton *button);

    // Installs the factory for the process; later calls do nothing.
    static void installFactory();

    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text t) const override;

    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
    QStringList keyBindingsForAction(const QString &actionName) const override;

private:
    QAbstractButton *button() const;
};
