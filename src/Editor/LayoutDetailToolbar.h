#pragma once

#include "Editor/LayoutEditorState.h"

#include <QWidget>

#include <functional>

class GridStepper;
class QCheckBox;
class QComboBox;
class QMenu;
class QPushButton;

// The row above the canvas: the canvas aspect picker, grid snapping with its divisions, and the
// control that flashes the shown layout on a display it is bound to. It shows the first
// arrangement that fits its width: one row, else the snap controls on a second row. Nothing here
// edits a layout or is stored.
class LayoutDetailToolbar : public QWidget
{
    Q_OBJECT
public:
    using PreviewLayout = std::function<void(const Layout &, const Screen &)>;
    enum class Arrangement { wide, narrow };

    LayoutDetailToolbar(LayoutEditorState &state, PreviewLayout onPreviewLayout, QWidget *parent = nullptr);

    Arrangement arrangement() const { return m_arrangement; }
    QComboBox *aspectPicker() const { return m_aspect; }
    QCheckBox *snapCheckBox() const { return m_snap; }
    GridStepper *gridStepper() const { return m_stepper; }
    // The preview button (one bound display) or menu button (several); none when hidden.
    QPushButton *previewControl() const;
    QMenu *previewMenu() const { return m_previewMenu; }
    // The width the wide row needs.
    int wideRowWidth() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applyIcons();
    void refreshOptions();
    void refreshPreview();
    void arrange(bool force = false);

    LayoutEditorState &m_state;
    PreviewLayout m_onPreviewLayout;
    QWidget *m_aspectGroup = nullptr;
    QComboBox *m_aspect = nullptr;
    QWidget *m_snapGroup = nullptr;
    QCheckBox *m_snap = nullptr;
    GridStepper *m_stepper = nullptr;
    QPushButton *m_preview = nullptr;
    QMenu *m_previewMenu = nullptr;
    // The display a plain preview button flashes on; none when several make a menu.
    std::optional<Screen> m_singleScreen;
    Arrangement m_arrangement = Arrangement::wide;
    // The shown layout as it was when the preview control was last made.
    Layout m_layout;
};
