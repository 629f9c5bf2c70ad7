/*
 * Fills a menu whose actions run after the constructor has returned, so their handlers capture a
 * pointer to the editor state and a copy of the layout's id, not the layout itself. The state must
 * therefore outlive the menu. The submenu lists the screens, with a check mark on those the layout
 * is bound to, and ends with an entry that removes all bindings if there are some.
 */
#include "Editor/LayoutContextMenu.h"

#include "Display/DisplayManager.h"
#include "Editor/LayoutEditorState.h"
#include "Localization/L10n.h"
#include "Localization/PlainText.h"
#include "Persistence/LayoutStore.h"
#include "Settings/DSMenuLook.h"

LayoutContextMenu::LayoutContextMenu(LayoutEditorState &state, const Layout &layout, QWidget *parent)
    : QMenu(parent)
{
    // The menu deletes itself on closing, so it has to be created with new, and no pointer to it
    // or its actions may be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    const QUuid id = layout.id;
    LayoutEditorState *s = &state;
    m_editName = addAction(L10n::text("Edit Name…"), this, [s, id] {
        if (const auto current = s->store().layout(id))
            s->beginLayoutRename(*current);
    });
    m_duplicate = addAction(L10n::text("Duplicate"), this, [s, id] {
        if (const auto current = s->store().layout(id))
            s->duplicate(*current);
    });
    addSeparator();
    m_apply = addMenu(L10n::text("Apply Layout to Display"));
    fillApplyMenu(state, id);
    addSeparator();
    m_delete = addAction(L10n::text("Delete"), this, [s, id] {
        if (s->store().layout(id))
            s->deleteLayout(id);
    });
    DSMenuLook::markDestructive(m_delete);
}

void LayoutContextMenu::fillApplyMenu(LayoutEditorState &state, const QUuid &layoutID)
{
    LayoutEditorState *s = &state;
    const QList<DisplayBinding> bindings = state.store().bindings();
    const QList<Screen> &screens = state.displayManager().screens();
    for (int i = 0; i < screens.size(); ++i) {
        // A screen without a UUID gets no item; the following ones keep their numbers.
        const auto uuid = DisplayManager::displayUUID(screens[i]);
        if (!uuid)
            continue;
        QAction *item = m_apply->addAction(
            PlainText::mnemonicSafe(L10n::text("Display %1 — %2").arg(QString::number(i + 1), screens[i].name)), this,
            [s, uuid = *uuid, layoutID] { s->toggleBinding(uuid, layoutID); });
        const bool bound = std::any_of(bindings.cbegin(), bindings.cend(),
            [&](const DisplayBinding &b) { return b.displayUUID == *uuid && b.layoutID == layoutID; });
        // Only a bound display gets a checkable item, so the others show no empty check box; both
        // kinds call toggleBinding when clicked.
        if (bound) {
            item->setCheckable(true);
            item->setChecked(true);
        }
    }
    if (state.hasAnyBinding(layoutID)) {
        m_apply->addSeparator();
        m_apply->addAction(L10n::text("Remove all bindings"), this, [s, layoutID] { s->removeAllBindings(layoutID); });
    }
}
