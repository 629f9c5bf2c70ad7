/*
 * Describes buttons to assistive technology and carries out its requests on the real control. The
 * factory, installed once for the process, wraps buttons other than tool buttons. Role, state,
 * text and action names are read from the button at each call, so nothing here can go stale. A
 * button with a menu is treated as a menu opener throughout, ahead of being checkable.
 */
#include "Settings/DSButtonAccessible.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QKeySequence>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

namespace {

QAccessibleInterface *factory(const QString &, QObject *object)
{
    // Tool buttons keep Qt's own interface: theirs knows their menus and arrow kinds.
    auto *button = qobject_cast<QAbstractButton *>(object);
    // Null passes the object on to Qt's other factories.
    if (!button || qobject_cast<QToolButton *>(object))
        return nullptr;
    return new DSButtonAccessible(button);
}

QPushButton *withMenu(QAbstractButton *button)
{
    auto *push = qobject_cast<QPushButton *>(button);
    return push && push->menu() ? push : nullptr;
}

// "&Save" reads as "Save".
QString withoutMnemonic(QString text)
{
    // Removing a mark moves the next character to i, and the loop then steps over it. So a doubled
    // mark leaves one: "Save && Quit" reads as "Save & Quit".
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&'))
            text.remove(i, 1);
    }
    return text;
}

} // namespace

DSButtonAccessible::DSButtonAccessible(QAbstractButton *button)
    : QAccessibleWidget(button, QAccessible::Button)
{ }

void DSButtonAccessible::installFactory()
{
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

QAbstractButton *DSButtonAccessible::button() const
{
    return static_cast<QAbstractButton *>(widget());
}

QAccessible::Role DSButtonAccessible::role() const
{
    const QAbstractButton *b = button();
    if (withMenu(button()))
        return QAccessible::ButtonMenu;
    // An exclusive checkable button is one choice of a group, hence a radio button.
    if (b->isCheckable())
        return b->autoExclusive() ? QAccessible::RadioButton : QAccessible::CheckBox;
    return QAccessible::Button;
}

QAccessible::State DSButtonAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    const QAbstractButton *b = button();
    state.checkable = b->isCheckable();
    state.checked = b->isChecked();
    // A partly checked box also answers true to isChecked(), so the mixed state has to be asked
    // for separately.
    if (const auto *box = qobject_cast<const QCheckBox *>(b); box && box->checkState() == Qt::PartiallyChecked)
        state.checkStateMixed = true;
    state.pressed = b->isDown();
    if (const auto *push = qobject_cast<const QPushButton *>(b)) {
        state.defaultButton = push->isDefault();
        state.hasPopup = push->menu() != nullptr;
    }
    return state;
}

QString DSButtonAccessible::text(QAccessible::Text t) const
{
    QString text;
    if (t == QAccessible::Name) {
        // An accessible name set on the widget wins over the button's label.
        text = widget()->accessibleName();
        if (text.isEmpty())
            text = withoutMnemonic(button()->text());
    } else if (t == QAccessible::Accelerator) {
        const QKeySequence mnemonic = QKeySequence::mnemonic(button()->text());
        if (!mnemonic.isEmpty())
            text = mnemonic.toString(QKeySequence::NativeText);
    }
    // Other kinds of text, and a name or accelerator that came out empty, fall back to Qt's
    // answer.
    return text.isEmpty() ? QAccessibleWidget::text(t) : text;
}

QStringList DSButtonAccessible::actionNames() const
{
    QStringList names;
    if (widget()->isEnabled()) {
        if (withMenu(button()))
            names << showMenuAction();
        else
            names << (button()->isCheckable() ? toggleAction() : pressAction());
    }
    return names + QAccessibleWidget::actionNames();
}

void DSButtonAccessible::doAction(const QString &actionName)
{
    // All three names lead to the same place below: the button itself decides between menu and
    // click, not the name asked for.
    if (actionName != pressAction() && actionName != toggleAction() && actionName != showMenuAction()) {
        QAccessibleWidget::doAction(actionName);
        return;
    }
    if (!widget()->isEnabled())
        return;
    if (QPushButton *push = withMenu(button()))
        push->showMenu();
    else
        button()->click();
}

QStringList DSButtonAccessible::keyBindingsForAction(const QString &actionName) const
{
    if (actionName == pressAction() || actionName == toggleAction()) {
        const QString accelerator = text(QAccessible::Accelerator);
        if (!accelerator.isEmpty())
            return {accelerator};
    }
    return QAccessibleWidget::keyBindingsForAction(actionName);
}
