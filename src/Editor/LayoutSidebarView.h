#pragma once

#include <QWidget>

class DSPill;
class LayoutEditorState;
class LayoutListModel;
class LayoutContextMenu;
class QListView;
class SidebarButton;
struct Layout;

// The list column of the Layouts page: a header with the number of layouts and the New layout
// button, one card per layout, and a footer with Duplicate, Delete and Import. The list's
// selection and the page's selected layout follow each other; clicking a card or moving with the
// arrow keys selects, and selecting is not an edit.
class LayoutSidebarView : public QWidget
{
    Q_OBJECT
public:
    explicit LayoutSidebarView(LayoutEditorState &state, QWidget *parent = nullptr);

    QListView *list() const { return m_list; }
    LayoutListModel *model() const { return m_model; }
    SidebarButton *newLayoutButton() const { return m_new; }
    SidebarButton *duplicateButton() const { return m_duplicate; }
    SidebarButton *deleteButton() const { return m_delete; }
    SidebarButton *importButton() const { return m_import; }
    DSPill *countPill() const { return m_count; }

    // The context menu of the card of that layout, built now from the current store and screens.
    LayoutContextMenu *contextMenu(const Layout &layout);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *makeHeader();
    QWidget *makeFooter();
    void showSelection();
    void followCurrentRow(int row);
    void updateControls();

    LayoutEditorState &m_state;
    LayoutListModel *m_model = nullptr;
    QListView *m_list = nullptr;
    DSPill *m_count = nullptr;
    SidebarButton *m_new = nullptr;
    SidebarButton *m_duplicate = nullptr;
    SidebarButton *m_delete = nullptr;
    SidebarButton *m_import = nullptr;
    bool m_showingSelection = false;
};
