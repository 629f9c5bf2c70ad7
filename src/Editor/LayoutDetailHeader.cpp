#include "Editor/LayoutDetailHeader.h"

#include "Editor/HeaderIconButton.h"
#include "Editor/LayoutEditorState.h"
#include "Editor/LayoutTitleField.h"
#include "Localization/L10n.h"
#include "Localization/PlainText.h"
#include "Persistence/LayoutStore.h"
#include "Settings/DesignSystem.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>

namespace {

// The 1 × 22 rule between Redo and the menu.
class HeaderSeparator : public QWidget
{
public:
    explicit HeaderSeparator(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(1, 22);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), DS::primary(palette(), 0.10));
    }
};

} // namespace

LayoutDetailHeader::LayoutDetailHeader(LayoutEditorState &state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("layoutHeader"));
    auto *row = new QHBoxLayout(this);
    // The name's letters line up 22 px in, as the rest of the column; its field reaches out by
    // its padding, so a frame around it does not move them.
    row->setContentsMargins(22 - LayoutTitleField::padding, 12, 22, 12);
    row->setSpacing(14);

    m_name = new LayoutTitleField(this);
    m_name->setPlaceholderText(L10n::text("Name"));
    m_name->setAccessibleName(L10n::text("Name"));
    m_name->setToolTip(L10n::text("Rename layout"));
    m_name->setFont(DS::systemFont(22, QFont::DemiBold));
    m_name->setMaximumWidth(360);
    row->addWidget(m_name, 0, Qt::AlignVCenter);
    row->addStretch(1);

    auto *group = new QHBoxLayout;
    group->setSpacing(8);
    m_undo = new HeaderIconButton(Symbol::ArrowUturnBackward, L10n::text("Undo (Ctrl+Z)"), L10n::text("Undo"), this);
    m_redo
        = new HeaderIconButton(Symbol::ArrowUturnForward, L10n::text("Redo (Ctrl+Shift+Z)"), L10n::text("Redo"), this);
    connect(m_undo, &QToolButton::clicked, this, [this] { m_state.performUndo(); });
    connect(m_redo, &QToolButton::clicked, this, [this] { m_state.performRedo(); });
    group->addWidget(m_undo);
    group->addWidget(m_redo);
    group->addSpacing(2);
    group->addWidget(new HeaderSeparator(this));
    group->addSpacing(2);

    m_exchange = new HeaderIconButton(Symbol::SquareAndArrowUpOnSquare,
        L10n::text("Import / export layouts (Ctrl+Shift+E export, Ctrl+Shift+I import)"),
        L10n::text("Import or export layouts"), this);
    m_menu = new QMenu(m_exchange);
    m_exportSelected = m_menu->addAction(QString());
    connect(m_exportSelected, &QAction::triggered, this, [this] { m_state.setExportTarget(ExportTarget::selected); });
    connect(m_menu->addAction(L10n::text("Export All Layouts…")), &QAction::triggered, this,
        [this] { m_state.setExportTarget(ExportTarget::all); });
    m_menu->addSeparator();
    connect(m_menu->addAction(L10n::text("Import Layouts…")), &QAction::triggered, this,
        [this] { m_state.setImporting(true); });
    m_exchange->setMenu(m_menu);
    m_exchange->setPopupMode(QToolButton::InstantPopup);
    group->addWidget(m_exchange);
    row->addLayout(group);

    // Return and the focus leaving the field both end editing: the name is saved then.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (const auto idx = m_state.currentIndex())
            m_state.setLayoutName(*idx, text);
    });
    connect(m_name, &QLineEdit::editingFinished, &m_state, &LayoutEditorState::flushPendingSave);
    // Return ends the rename: the canvas takes the focus back, so the next Ctrl+Z undoes the
    // zone edit rather than the typing. Queued, so the Return itself still counts as typed in the
    // field and does not go on to press "Done".
    connect(
        m_name, &QLineEdit::returnPressed, this, [this] { m_state.setCanvasFocused(true); }, Qt::QueuedConnection);

    connect(&m_state.store(), &LayoutStore::layoutsChanged, this, &LayoutDetailHeader::refreshName);
    connect(&m_state, &LayoutEditorState::selectionChanged, this, &LayoutDetailHeader::refreshName);
    connect(&m_state, &LayoutEditorState::historyChanged, this, &LayoutDetailHeader::refreshHistory);
    refreshName();
    refreshHistory();
}

void LayoutDetailHeader::refreshName()
{
    const auto idx = m_state.currentIndex();
    const QString name = idx ? m_state.layoutName(*idx) : QString();
    // Only a change from elsewhere is written back, so typing keeps its cursor.
    if (m_name->text() != name)
        m_name->setText(name);
    // A menu item reads "&" as a mnemonic mark; the name is shown as it stands.
    m_exportSelected->setText(PlainText::mnemonicSafe(L10n::text("Export “%1”…").arg(name)));
}

void LayoutDetailHeader::refreshHistory()
{
    m_undo->setEnabled(m_state.canUndo());
    m_redo->setEnabled(m_state.canRedo());
}
