#pragma once

#include <QWidget>

class HeaderIconButton;
class LayoutEditorState;
class QAction;
class QLineEdit;
class QMenu;

// The top row of the detail column: the shown layout's name field, Undo, Redo and the
// import/export menu. Typing writes the name into the store at once; the editor state saves
// once typing pauses, and at once on Return or when the field loses the focus.
class LayoutDetailHeader : public QWidget
{
    Q_OBJECT
public:
    explicit LayoutDetailHeader(LayoutEditorState &state, QWidget *parent = nullptr);

    QLineEdit *nameField() const { return m_name; }
    HeaderIconButton *undoButton() const { return m_undo; }
    HeaderIconButton *redoButton() const { return m_redo; }
    HeaderIconButton *exchangeButton() const { return m_exchange; }
    QMenu *exchangeMenu() const { return m_menu; }

private:
    void refreshName();
    void refreshHistory();

    LayoutEditorState &m_state;
    QLineEdit *m_name = nullptr;
    HeaderIconButton *m_undo = nullptr;
    HeaderIconButton *m_redo = nullptr;
    HeaderIconButton *m_exchange = nullptr;
    QMenu *m_menu = nullptr;
    QAction *m_exportSelected = nullptr;
};
