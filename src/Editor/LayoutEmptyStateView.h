#pragma once

#include <QWidget>

class DSLabel;
class LayoutEditorState;
class QPushButton;
class QuickStartGrid;

// What the layout detail shows while no layout is selected: a greeting that tells an empty
// library from one with nothing selected, the quick-start tiles, and "Blank Layout" and
// "Import…", on the canvas's backdrop.
class LayoutEmptyStateView : public QWidget
{
    Q_OBJECT
public:
    explicit LayoutEmptyStateView(LayoutEditorState &state, QWidget *parent = nullptr);

    QString title() const;
    QString subtitle() const;
    QuickStartGrid *grid() const { return m_grid; }
    QPushButton *blankButton() const { return m_blank; }
    QPushButton *importButton() const { return m_import; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refreshTexts();

    LayoutEditorState &m_state;
    DSLabel *m_title = nullptr;
    DSLabel *m_subtitle = nullptr;
    QuickStartGrid *m_grid = nullptr;
    QPushButton *m_blank = nullptr;
    QPushButton *m_import = nullptr;
};
