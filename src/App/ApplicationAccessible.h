#pragma once

#include <QAccessibleObject>
#include <QList>

class QMenu;

// The program as the accessibility tree shows it: its windows, as the toolkit lists them, and
// after them every menu that is open on its own (a row's menu, a context menu, the tray menu),
// with its items. The toolkit leaves pop-up windows out of the tree, so a reader walking it would
// find no open menu; one opened from the menu bar or from another menu stays below the item that
// opened it. An item pressed from the tree closes its menu, as a press with the keyboard does.
class ApplicationAccessible : public QAccessibleApplication
{
public:
    // Makes this the application's view for the process; later calls do nothing.
    static void install();

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;

    // The menus open now that no menu bar or menu opened, in the order their windows were made.
    static QList<QMenu *> openMenus();
};
