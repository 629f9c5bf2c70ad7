#pragma once

#include "Hotkeys/ShortcutsView.h"
#include "Settings/PaneCard.h"

class ShortcutGroupHeader;

// One group of the Shortcuts page as a card: the header and, while expanded, its rows (a title
// and a chord recorder each) or its message.
class ShortcutGroupCard : public PaneCard
{
public:
    ShortcutGroupCard(const ShortcutsView::Group &group, bool expanded, HotkeyBindings &bindings, QWidget *parent);

    ShortcutGroupHeader *header() const { return m_header; }
    const QString &title() const { return m_title; }
    qsizetype rowCount() const { return m_rowCount; }
    bool isExpanded() const;

    void setExpanded(bool expanded);

private:
    QString m_title;
    qsizetype m_rowCount;
    ShortcutGroupHeader *m_header;
    QWidget *m_body;
};
