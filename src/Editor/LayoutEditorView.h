#pragma once

#include <QFileDialog>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class ApplyBar;
class DisplayManager;
class LayoutCanvas;
class LayoutDetailHeader;
class LayoutDetailToolbar;
class LayoutEditorState;
class LayoutStore;
class QAction;
class QDialog;
class LayoutSidebarView;
class QListView;
class QStackedWidget;
class Scheduler;
class TemplatesBar;
class ZoneInspector;
struct Layout;
struct Screen;

// The Layouts page of the main window: the layout list beside the detail column with the
// selected layout's canvas. The page is built each time the Layouts section is shown and
// dropped when it goes; all its state (selection, history, options) goes with it.
//
// Ctrl+Z and Ctrl+Shift+Z belong to the main menu's Edit commands, which reach the page's
// undo() and redo() slots through the focus chain (or as the active window's edit-command
// target); the page's own Ctrl+Shift+E and Ctrl+Shift+I act while focus is inside it.
class LayoutEditorView : public QWidget
{
    Q_OBJECT
public:
    using PreviewLayout = std::function<void(const Layout &, const Screen &)>;

    LayoutEditorView(LayoutStore &store, DisplayManager &displayManager, Scheduler &scheduler,
        PreviewLayout onPreviewLayout, QWidget *parent = nullptr);
    ~LayoutEditorView() override;

    LayoutEditorState &state() const { return *m_state; }
    LayoutCanvas *canvas() const { return m_canvas; }
    TemplatesBar *templatesBar() const { return m_templatesBar; }
    ApplyBar *applyBar() const { return m_applyBar; }
    QWidget *emptyState() const { return m_emptyState; }
    LayoutSidebarView *sidebar() const { return m_sidebar; }
    QListView *layoutList() const;
    LayoutDetailHeader *header() const { return m_header; }
    LayoutDetailToolbar *toolbar() const { return m_toolbar; }
    ZoneInspector *inspector() const { return m_inspector; }
    QAction *exportSelectedAction() const { return m_exportSelected; }
    QAction *importAction() const { return m_import; }
    // The alert on screen (rename or import error), if any.
    QDialog *openAlert() const { return m_openAlert; }
    // The export or import panel on screen, if any.
    QFileDialog *openFilePanel() const { return m_filePanel; }

public Q_SLOTS:
    void undo();
    void redo();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    enum class Alert { layoutRename, zoneRename, importError };

    void showDetail();
    void updateActions();
    void presentAlerts();
    void presentFilePanels();
    bool alertWanted(Alert alert) const;
    QDialog *renameDialog(const QString &title, std::function<void()> commit, std::function<void()> cancel);

    std::unique_ptr<LayoutEditorState> m_state;
    PreviewLayout m_onPreviewLayout;
    QWidget *m_content = nullptr;
    LayoutSidebarView *m_sidebar = nullptr;
    QStackedWidget *m_detail = nullptr;
    QWidget *m_emptyState = nullptr;
    LayoutCanvas *m_canvas = nullptr;
    TemplatesBar *m_templatesBar = nullptr;
    ApplyBar *m_applyBar = nullptr;
    LayoutDetailHeader *m_header = nullptr;
    LayoutDetailToolbar *m_toolbar = nullptr;
    ZoneInspector *m_inspector = nullptr;
    QAction *m_exportSelected = nullptr;
    QAction *m_import = nullptr;
    QDialog *m_openAlert = nullptr;
    QPointer<QFileDialog> m_filePanel;
    Alert m_openAlertKind = Alert::layoutRename;
};
