#include "App/ApplicationAccessible.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>

namespace {

const char *const closesOnPressProperty = "paneloomClosesOnPress";

QAccessibleInterface *factory(const QString &, QObject *object)
{
    return object && object == QCoreApplication::instance() ? new ApplicationAccessible : nullptr;
}

// Whether `menu` opens from an item of a menu bar or of another menu, whose view holds it.
bool opensFromItem(const QMenu *menu)
{
    const QAction *action = menu->menuAction();
    if (!action)
        return false;
    const QList<QObject *> holders = action->associatedObjects();
    return std::any_of(holders.cbegin(), holders.cend(), [menu](const QObject *holder) {
        return holder != menu && (qobject_cast<const QMenu *>(holder) || qobject_cast<const QMenuBar *>(holder));
    });
}

// An item pressed from the tree runs its action with the menu still open; the menu then goes,
// as it does when the keyboard or the pointer chooses the item (it has closed before its action
// runs then).
void closeOnPress(QMenu *menu)
{
    if (menu->property(closesOnPressProperty).toBool())
        return;
    menu->setProperty(closesOnPressProperty, true);
    QObject::connect(menu, &QMenu::triggered, menu, [menu] {
        if (menu->isVisible())
            menu->close();
    });
}

} // namespace

void ApplicationAccessible::install()
{
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        // A view of the application made before the factory was there is dropped, so the next
        // reader that asks gets this one.
        QAccessibleInterface *made = QAccessible::queryAccessibleInterface(QCoreApplication::instance());
        if (made && !dynamic_cast<ApplicationAccessible *>(made))
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
        return true;
    }();
    Q_UNUSED(installed);
}

QList<QMenu *> ApplicationAccessible::openMenus()
{
    QList<QMenu *> menus;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        auto *menu = qobject_cast<QMenu *>(window);
        if (menu && menu->isVisible() && !opensFromItem(menu))
            menus.append(menu);
    }
    return menus;
}

int ApplicationAccessible::childCount() const
{
    return QAccessibleApplication::childCount() + int(openMenus().size());
}

QAccessibleInterface *ApplicationAccessible::child(int index) const
{
    const int windows = QAccessibleApplication::childCount();
    if (index < windows)
        return QAccessibleApplication::child(index);
    QMenu *menu = openMenus().value(index - windows);
    if (!menu)
        return nullptr;
    closeOnPress(menu);
    return QAccessible::queryAccessibleInterface(menu);
}

int ApplicationAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    const int index = QAccessibleApplication::indexOfChild(child);
    if (index >= 0 || !child)
        return index;
    const qsizetype menu = openMenus().indexOf(qobject_cast<QMenu *>(child->object()));
    return menu < 0 ? -1 : QAccessibleApplication::childCount() + int(menu);
}
