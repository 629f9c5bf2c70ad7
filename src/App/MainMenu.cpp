/*
 * Builds the program's menu actions and routes the edit commands to whichever widget should answer
 * them. The makeActions function creates the actions in groups, and fill hangs four of these
 * groups into a menu bar. Targets are looked up when an action is triggered, not when it is made,
 * so one set of actions can serve several windows. The unlisted group is not added by fill; its
 * shortcut answers only once the action has been added to a widget.
 */
#include "App/MainMenu.h"

#include "App/StatusMenu.h"
#include "Localization/L10n.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QWidget>

namespace MainMenu {

namespace {

QAction *action(QObject *parent, const QString &title, const QKeySequence &key, std::function<void()> run)
{
    // Titles are shown as written ("Tips & Shortcuts…" keeps its ampersand).
    auto *created = new QAction(StatusMenu::actionText(title), parent);
    if (!key.isEmpty())
        created->setShortcut(key);
    // The parent is also the connection's context, so the command is not called after the parent
    // is gone.
    QObject::connect(created, &QAction::triggered, parent, [run = std::move(run)] {
        // An empty command makes the action do nothing; calling an empty std::function would
        // throw.
        if (run)
            run();
    });
    return created;
}

QAction *separator(QObject *parent)
{
    auto *line = new QAction(parent);
    line->setSeparator(true);
    return line;
}

} // namespace

void sendToFocusWidget(const char *command)
{
    // The method table is searched by full signature, so "undo" becomes "undo()" and only a method
    // without arguments matches. Inherited methods count too, but a plain C++ function that is
    // neither a slot nor invokable does not.
    const QByteArray signature = QByteArray(command) + "()";
    const auto answers = [&](QWidget *w) { return w->metaObject()->indexOfMethod(signature.constData()) >= 0; };
    QWidget *focus = QApplication::focusWidget();
    // The focused widget, else the nearest of its ancestors that has the command (a page whose
    // canvas or list has the focus), else the active window's edit-command target.
    for (QWidget *w = focus; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (answers(w)) {
            QMetaObject::invokeMethod(w, command);
            return;
        }
    }
    if (focus && qstrcmp(command, "del") == 0) {
        // Text widgets without a delete slot take the Delete key.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        // The event is delivered before sendEvent returns, so it can live on the stack. The return
        // after it keeps Delete from also reaching the marked target below while some widget has
        // the focus.
        QApplication::sendEvent(focus, &press);
        return;
    }
    // Reached without a focused widget, or when nothing in its chain has the command. The first
    // visible marked descendant that has it wins; the window itself is not among those searched.
    if (QWidget *window = QApplication::activeWindow()) {
        const QList<QWidget *> targets = window->findChildren<QWidget *>();
        for (QWidget *w : targets) {
            if (w->property("editCommandTarget").toBool() && w->isVisible() && answers(w)) {
                QMetaObject::invokeMethod(w, command);
                return;
            }
        }
    }
}

// Each command is copied into its action, so the Commands object need not outlive this call. The
// order within a list is the order in the menu.
Menus makeActions(const Commands &c, QObject *parent)
{
    Menus menus;
    menus.application = {
        action(parent, L10n::text("About Paneloom"), {}, c.about),
        action(parent, L10n::text("Check for Updates…"), {}, c.checkForUpdates),
        separator(parent),
        action(parent, L10n::text("Settings…"), QKeySequence(QStringLiteral("Ctrl+,")), c.openSettings),
        separator(parent),
        action(parent, L10n::text("Quit Paneloom"), QKeySequence(QStringLiteral("Ctrl+Q")), c.quit),
    };
    menus.edit = {
        action(parent, L10n::text("Undo"), QKeySequence(QStringLiteral("Ctrl+Z")), [] { sendToFocusWidget("undo"); }),
        action(parent, L10n::text("Redo"), QKeySequence(QStringLiteral("Ctrl+Shift+Z")),
            [] { sendToFocusWidget("redo"); }),
        separator(parent),
        action(parent, L10n::text("Cut"), QKeySequence(QStringLiteral("Ctrl+X")), [] { sendToFocusWidget("cut"); }),
        action(parent, L10n::text("Copy"), QKeySequence(QStringLiteral("Ctrl+C")), [] { sendToFocusWidget("copy"); }),
        action(parent, L10n::text("Paste"), QKeySequence(QStringLiteral("Ctrl+V")), [] { sendToFocusWidget("paste"); }),
        action(parent, L10n::text("Delete"), {}, [] { sendToFocusWidget("del"); }),
        action(parent, L10n::text("Select All"), QKeySequence(QStringLiteral("Ctrl+A")),
            [] { sendToFocusWidget("selectAll"); }),
    };
    menus.window = {
        action(parent, L10n::text("Close Window"), QKeySequence(QStringLiteral("Ctrl+W")),
            [] {
                // No window of the program may be active, for instance while another program has
                // the focus; the action then does nothing.
                if (QWidget *window = QApplication::activeWindow())
                    window->close();
            }),
        // The program stays in the tray with every window closed.
        action(
            parent, L10n::text("Close All Windows"), QKeySequence(QStringLiteral("Ctrl+Shift+W")), c.closeAllWindows),
        action(parent, L10n::text("Minimize"), QKeySequence(QStringLiteral("Ctrl+M")),
            [] {
                if (QWidget *window = QApplication::activeWindow())
                    window->showMinimized();
            }),
        action(parent, L10n::text("Maximize"), {},
            [] {
                // The one action works both ways: a maximized window goes back to its normal size.
                if (QWidget *window = QApplication::activeWindow())
                    window->isMaximized() ? window->showNormal() : window->showMaximized();
            }),
        separator(parent),
        action(parent, L10n::text("Raise All Windows"), {}, c.bringAllToFront),
    };
    menus.help = {
        action(
            parent, L10n::text("Paneloom Documentation"), QKeySequence(QStringLiteral("Ctrl+?")), c.openDocumentation),
        action(parent, L10n::text("Tips & Shortcuts…"), {}, c.showTips),
        action(parent, L10n::text("Report a Bug…"), {}, c.reportBug),
        action(parent, L10n::text("Request a Feature…"), {}, c.requestFeature),
    };
    menus.unlisted = {
        action(parent, L10n::text("Edit Layouts…"), QKeySequence(QStringLiteral("Ctrl+E")), c.openEditor),
    };
    return menus;
}

// The bar owns the menus it creates here, but adding actions to them leaves the actions with their
// parent. That parent must outlive the bar's use of them.
void fill(QMenuBar &bar, const Menus &menus)
{
    bar.addMenu(QStringLiteral("Paneloom"))->addActions(menus.application);
    bar.addMenu(L10n::text("Edit"))->addActions(menus.edit);
    bar.addMenu(QStringLiteral("Window"))->addActions(menus.window);
    bar.addMenu(QStringLiteral("Help"))->addActions(menus.help);
}

} // namespace MainMenu
