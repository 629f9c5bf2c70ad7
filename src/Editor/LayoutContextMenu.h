#pragma once

#include <QMenu>
#include <QUuid>

class LayoutEditorState;
struct Layout;

// The context menu of a layout card. It is built at each opening from the store and the screens
// of that moment, so its check marks and display numbers are current; its actions look the
// layout up by id again when they run.
class LayoutContextMenu : public QMenu
{
    Q_OBJECT
public:
    LayoutContextMenu(LayoutEditorState &state, const Layout &layout, QWidget *parent = nullptr);

    QAction *editNameAction() const { return m_editName; }
    QAction *duplicateAction() const { return m_duplicate; }
    QMenu *applyToDisplayMenu() const { return m_apply; }
    QAction *deleteAction() const { return m_delete; }

private:
    void fillApplyMenu(LayoutEditorState &state, const QUuid &layoutID);

    QAction *m_editName = nullptr;
    QAction *m_duplicate = nullptr;
    QMenu *m_apply = nullptr;
    QAction *m_delete = nullptr;
};
