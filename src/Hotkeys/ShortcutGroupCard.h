#pragma once

#include "Hotkeys/ShortcutsView.h"
#include "Settings/PaneCard.h"

#include <utility>
#include <vector>

class ShortcutGroupHeader;

// One group of the Shortcuts page as a card: the header and, while expanded, its rows (a title
// and a chord recorder each) or its message. A row whose chord another program holds says so
// under its title; the note follows the store in place, so a recorder in use is never rebuilt.
class ShortcutGroupCard : public PaneCard
{
public:
    ShortcutGroupCard(const ShortcutsView::Group &group, bool expanded, HotkeyBindings &bindings,
        const KeyboardLayout *layout, QWidget *parent);

    ShortcutGroupHeader *header() const { return m_header; }
    const QString &title() const { return m_title; }
    qsizetype rowCount() const { return m_rowCount; }
    bool isExpanded() const;

    void setExpanded(bool expanded);

private:
    QString m_title;
    qsizetype m_rowCount;
    std::vector<std::pair<HotkeyAction, QWidget *>> m_heldNotes;
    ShortcutGroupHeader *m_header;
    QWidget *m_body;
};
