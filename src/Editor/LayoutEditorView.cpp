#include "Editor/LayoutEditorView.h"

#include "Editor/ApplyBar.h"
#include "Editor/LayoutCanvas.h"
#include "Editor/LayoutDetailHeader.h"
#include "Editor/LayoutDetailToolbar.h"
#include "Editor/LayoutEditorState.h"
#include "Editor/LayoutEmptyStateView.h"
#include "Editor/LayoutFileDialogs.h"
#include "Editor/LayoutSidebarView.h"
#include "Editor/TemplatesBar.h"
#include "Editor/ZoneInspector.h"
#include "Localization/L10n.h"
#include "Persistence/LayoutStore.h"
#include "Settings/DSHairline.h"
#include "Settings/DSMessage.h"
#include "Settings/DSNameSheet.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QDialog>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

LayoutEditorView::LayoutEditorView(LayoutStore &store, DisplayManager &displayManager, Scheduler &scheduler,
    PreviewLayout onPreviewLayout, QWidget *parent)
    : QWidget(parent)
    , m_state(std::make_unique<LayoutEditorState>(store, displayManager, scheduler))
    , m_onPreviewLayout(std::move(onPreviewLayout))
{
    setObjectName(QStringLiteral("layoutEditor"));
    // The main menu's Undo and Redo find the page here when the focus is outside it.
    setProperty("editCommandTarget", true);
    // The bars, the canvas at its least and the footer fit in 580 px; the main window at its least
    // height leaves the page a little more below its header, so the page is whole there.
    setMinimumSize(940, 580);
    setBackgroundRole(QPalette::Window);
    setAutoFillBackground(true);

    m_content = new QWidget(this);
    auto *root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(m_content);
    auto *split = new QSplitter(Qt::Horizontal, m_content);
    split->setChildrenCollapsible(false);
    auto *contentLayout = new QHBoxLayout(m_content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->addWidget(split);

    m_sidebar = new LayoutSidebarView(*m_state, split);

    m_detail = new QStackedWidget(split);
    m_detail->setMinimumWidth(640);
    m_emptyState = new LayoutEmptyStateView(*m_state, m_detail);
    auto *column = new QWidget(m_detail);
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);
    m_header = new LayoutDetailHeader(*m_state, column);
    columnLayout->addWidget(m_header);
    columnLayout->addWidget(new DSHairline(column));
    m_templatesBar = new TemplatesBar(*m_state, column);
    columnLayout->addWidget(m_templatesBar);
    columnLayout->addWidget(new DSHairline(column));
    m_toolbar = new LayoutDetailToolbar(*m_state, m_onPreviewLayout, column);
    columnLayout->addWidget(m_toolbar);
    columnLayout->addWidget(new DSHairline(column));
    m_canvas = new LayoutCanvas(*m_state, column);
    columnLayout->addWidget(m_canvas, 1);
    columnLayout->addWidget(new DSHairline(column));
    m_inspector = new ZoneInspector(*m_state, column);
    columnLayout->addWidget(m_inspector);
    columnLayout->addWidget(new DSHairline(column));
    m_applyBar = new ApplyBar(*m_state, column);
    columnLayout->addWidget(m_applyBar);
    // "Done" asks the host to dismiss the page: the main window closes, the program stays.
    connect(m_applyBar, &ApplyBar::doneRequested, this, [this] { window()->close(); });
    m_detail->addWidget(m_emptyState);
    m_detail->addWidget(column);
    split->addWidget(m_sidebar);
    split->addWidget(m_detail);
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setSizes({240, 700});

    m_exportSelected = new QAction(L10n::text("Export Selected"), this);
    m_exportSelected->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+E")));
    // The page's key equivalents act wherever the focus is in the window (the header's switcher
    // keeps it after a page change); the page exists only while it is shown.
    m_exportSelected->setShortcutContext(Qt::WindowShortcut);
    connect(m_exportSelected, &QAction::triggered, this, [this] { m_state->requestExportSelected(); });
    m_import = new QAction(L10n::text("Import Layout"), this);
    m_import->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+I")));
    m_import->setShortcutContext(Qt::WindowShortcut);
    connect(m_import, &QAction::triggered, this, [this] { m_state->setImporting(true); });
    addAction(m_exportSelected);
    addAction(m_import);

    LayoutStore &s = m_state->store();
    connect(&s, &LayoutStore::layoutsChanged, this, &LayoutEditorView::showDetail);
    connect(m_state.get(), &LayoutEditorState::selectionChanged, this, &LayoutEditorView::showDetail);
    connect(m_state.get(), &LayoutEditorState::renameTargetsChanged, this, &LayoutEditorView::presentAlerts);
    connect(m_state.get(), &LayoutEditorState::exchangeChanged, this, &LayoutEditorView::presentAlerts);
    connect(m_state.get(), &LayoutEditorState::exchangeChanged, this, &LayoutEditorView::presentFilePanels);
    showDetail();
}

LayoutEditorView::~LayoutEditorView()
{
    // The widgets refer to the state: they go first, and a drag under way ends with them.
    m_state->interruptZoneDrag();
    delete m_openAlert;
    delete m_content;
}

void LayoutEditorView::keyPressEvent(QKeyEvent *event)
{
    // Return presses "Done", the page's default button, unless a text field is being edited (it
    // passes Return on after committing its entry).
    const bool returnKey = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    QWidget *focus = focusWidget();
    const bool editing = qobject_cast<QLineEdit *>(focus) || qobject_cast<QAbstractSpinBox *>(focus);
    if (returnKey && event->modifiers() == Qt::NoModifier && !editing && m_applyBar->isVisible()) {
        m_applyBar->doneButton()->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void LayoutEditorView::undo()
{
    m_state->performUndo();
}

void LayoutEditorView::redo()
{
    m_state->performRedo();
}

QListView *LayoutEditorView::layoutList() const
{
    return m_sidebar->list();
}

void LayoutEditorView::showDetail()
{
    m_detail->setCurrentIndex(m_state->currentIndex() ? 1 : 0);
    updateActions();
}

void LayoutEditorView::updateActions()
{
    m_exportSelected->setEnabled(m_state->currentIndex().has_value());
}

QDialog *LayoutEditorView::renameDialog(
    const QString &title, std::function<void()> commit, std::function<void()> cancel)
{
    // The commits judge a blank name themselves: a layout keeps its name, a zone loses its own.
    auto *dialog = new DSNameSheet(
        this, {title, QString(), L10n::text("Name"), L10n::text("Rename")}, m_state->renameDraft(), DSNameSheet::Blank::Allowed);
    connect(dialog->field(), &QLineEdit::textChanged, this, [this](const QString &text) { m_state->setRenameDraft(text); });
    // The button's action runs first; any way of closing then clears the target.
    connect(dialog, &QDialog::finished, this,
        [this, dialog, commit = std::move(commit), cancel = std::move(cancel)](int result) {
            if (m_openAlert == dialog)
                m_openAlert = nullptr;
            dialog->deleteLater();
            if (result == QDialog::Accepted)
                commit();
            else
                cancel();
        });
    return dialog;
}

void LayoutEditorView::presentFilePanels()
{
    if (m_filePanel)
        return;
    if (m_state->exportTarget()) {
        m_filePanel = LayoutFileDialogs::openExportPanel(
            this, m_state->exportFilename(), [this](const QString &path) { m_state->finishExport(path); });
    } else if (m_state->isImporting()) {
        m_filePanel
            = LayoutFileDialogs::openImportPanel(this, [this](const QString &path) { m_state->finishImport(path); });
    }
}

bool LayoutEditorView::alertWanted(Alert alert) const
{
    switch (alert) {
    case Alert::layoutRename:
        return m_state->layoutRenameTarget().has_value();
    case Alert::zoneRename:
        return m_state->zoneRenameTarget().has_value();
    case Alert::importError:
        return m_state->importErrorMessage().has_value();
    }
    return false;
}

void LayoutEditorView::presentAlerts()
{
    if (m_openAlert) {
        // An alert whose state was cleared elsewhere goes away.
        if (!alertWanted(m_openAlertKind))
            m_openAlert->reject();
        return;
    }
    LayoutEditorState &s = *m_state;
    QDialog *alert = nullptr;
    Alert kind = Alert::layoutRename;
    if (s.layoutRenameTarget()) {
        alert = renameDialog(
            L10n::text("Rename Layout"), [&s] { s.commitLayoutRename(); },
            [&s] { s.setLayoutRenameTarget(std::nullopt); });
    } else if (s.zoneRenameTarget()) {
        kind = Alert::zoneRename;
        alert = renameDialog(
            L10n::text("Rename Zone"), [&s] { s.commitZoneRename(); }, [&s] { s.setZoneRenameTarget(std::nullopt); });
    } else if (s.importErrorMessage()) {
        kind = Alert::importError;
        const QString title
            = s.errorFromExport() ? L10n::text("Couldn't export layouts") : L10n::text("Couldn't import layouts");
        auto *box = new DSMessage(title, title, *s.importErrorMessage(), {{L10n::text("OK"), DSMessage::Role::Cancel}}, this);
        box->setWindowModality(Qt::WindowModal);
        connect(box, &QDialog::finished, this, [this, box, &s] {
            if (m_openAlert == box)
                m_openAlert = nullptr;
            box->deleteLater();
            s.setImportErrorMessage(std::nullopt);
        });
        alert = box;
    }
    if (!alert)
        return;
    m_openAlert = alert;
    m_openAlertKind = kind;
    alert->open();
}
