/*
 * Builds the sidebar column and keeps the list's current row and the editor state's selected
 * layout in step, both ways. A row the user makes current goes through followCurrentRow to the
 * state; a selection change in the state, or a finished model update, comes back through
 * showSelection, and updateControls then refreshes the count and the buttons. m_showingSelection
 * and the model's isUpdating keep the second path from feeding the first. The buttons call the
 * state directly, and the event filter turns context menu requests into the menu of one card.
 */
#include "Editor/LayoutSidebarView.h"

#include "Editor/LayoutCardDelegate.h"
#include "Editor/LayoutCardList.h"
#include "Editor/LayoutContextMenu.h"
#include "Editor/LayoutEditorState.h"
#include "Editor/LayoutListModel.h"
#include "Editor/SidebarButton.h"
#include "Localization/L10n.h"
#include "Persistence/LayoutStore.h"
#include "Settings/DSPill.h"
#include "Settings/DesignSystem.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QListView>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The footer's tint and its hairline along the top.
class SidebarFooter : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), DS::primary(palette(), 0.04));
        p.fillRect(QRect(0, 0, width(), 1), DS::primary(palette(), 0.08));
    }
};

} // namespace

LayoutSidebarView::LayoutSidebarView(LayoutEditorState &state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("layoutSidebar"));
    setMinimumWidth(240);
    setMaximumWidth(320);

    m_model = new LayoutListModel(state, this);
    m_list = new LayoutCardList(state.scheduler(), this);
    m_list->setObjectName(QStringLiteral("layoutList"));
    m_list->setAccessibleName(L10n::text("Layouts"));
    // Must come before the connection to selectionModel() below: setting a model gives the view a
    // new selection model, and a connection to the earlier one would hear nothing.
    m_list->setModel(m_model);
    m_list->setItemDelegate(new LayoutCardDelegate(m_list));
    // Uniform sizes: the list never measures a card, and paints only the cards in view.
    m_list->setUniformItemSizes(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setMouseTracking(true);
    // The card under the pointer shows it.
    m_list->viewport()->setAttribute(Qt::WA_Hover);
    // List and viewport leave their background unfilled, so the material and the wash from
    // paintEvent show behind the cards.
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setAutoFillBackground(false);
    // Both are watched: the mouse acts on the viewport, while a context menu request from the
    // keyboard goes to the list when that has the focus.
    m_list->installEventFilter(this);
    m_list->viewport()->installEventFilter(this);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeHeader());
    column->addSpacing(6);
    column->addWidget(m_list, 1);
    column->addSpacing(6);
    column->addWidget(makeFooter());

    connect(m_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        [this](const QModelIndex &current) { followCurrentRow(current.isValid() ? current.row() : -1); });
    // Waits for the model's signal rather than the store's: by now the rows are the new ones, so
    // the row looked up and the count are right.
    connect(m_model, &LayoutListModel::updated, this, [this] {
        showSelection();
        updateControls();
    });
    connect(&state, &LayoutEditorState::selectionChanged, this, [this] {
        showSelection();
        updateControls();
    });
    // The first fill, as no signal has come yet: until here the pill reads 0 and both selection
    // buttons are enabled.
    showSelection();
    updateControls();
}

QWidget *LayoutSidebarView::makeHeader()
{
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(16, 14, 16, 10);
    row->setSpacing(8);
    auto *title = new QLabel(L10n::text("Layouts"), header);
    title->setTextFormat(Qt::PlainText);
    title->setFont(DS::headline());
    row->addWidget(title);
    m_count = new DSPill(QStringLiteral("0"), false, header);
    m_count->setAccessibleName(L10n::text("Number of layouts"));
    row->addWidget(m_count);
    row->addStretch(1);
    m_new = new SidebarButton(Symbol::Plus, SidebarButton::Look::newLayout, L10n::text("New layout"), header);
    connect(m_new, &QAbstractButton::clicked, this, [this] { m_state.addLayout(); });
    row->addWidget(m_new);
    return header;
}

QWidget *LayoutSidebarView::makeFooter()
{
    auto *footer = new SidebarFooter(this);
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(6);
    using Look = SidebarButton::Look;
    m_duplicate = new SidebarButton(Symbol::DocOnDoc, Look::footer, L10n::text("Duplicate selected layout"), footer);
    m_delete = new SidebarButton(Symbol::Trash, Look::footer, L10n::text("Delete selected layout"), footer);
    m_import
        = new SidebarButton(Symbol::SquareAndArrowDown, Look::footer, L10n::text("Import layouts from file"), footer);
    connect(m_duplicate, &QAbstractButton::clicked, this, [this] {
        // The index is asked for at the click, and without one nothing happens, since at() needs a
        // valid index.
        if (const auto idx = m_state.currentIndex())
            m_state.duplicate(m_state.store().layouts().at(*idx));
    });
    connect(m_delete, &QAbstractButton::clicked, this, [this] { m_state.deleteSelected(); });
    connect(m_import, &QAbstractButton::clicked, this, [this] { m_state.setImporting(true); });
    row->addWidget(m_duplicate);
    row->addWidget(m_delete);
    row->addStretch(1);
    row->addWidget(m_import);
    return footer;
}

void LayoutSidebarView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), DS::regularMaterial(palette()));
    QLinearGradient wash(0, 0, 0, height());
    wash.setColorAt(0, DS::accent(palette(), 0.05));
    wash.setColorAt(1, Qt::transparent);
    p.fillRect(rect(), wash);
}

void LayoutSidebarView::showSelection()
{
    const auto idx = m_state.currentIndex();
    // Looked up by id, because the state's index counts in the store's list, which can differ from
    // the model's rows until the model has followed a change. A layout not listed yet gives -1.
    const int row = idx ? m_model->row(m_state.store().layouts().at(*idx).id) : -1;
    QItemSelectionModel *selection = m_list->selectionModel();
    // Both are checked because a row can be current without being selected. An invalid current
    // index has row -1, so with no layout to show and none current this returns too. Returning
    // early also leaves the scroll position alone.
    if (selection->currentIndex().row() == row && (row < 0 || selection->isRowSelected(row)))
        return;
    // The selection model emits currentRowChanged inside the calls below; without the flag,
    // followCurrentRow would take that for the user's choice and write it back to the state.
    m_showingSelection = true;
    if (row >= 0) {
        const QModelIndex index = m_model->index(row);
        selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        m_list->scrollTo(index);
    } else {
        selection->clear();
    }
    m_showingSelection = false;
}

void LayoutSidebarView::followCurrentRow(int row)
{
    // Rows moving under the selection, and the list showing the page's selection, are not the
    // user choosing a layout.
    if (m_showingSelection || m_model->isUpdating() || row < 0)
        return;
    m_state.setSelectedLayoutID(m_model->layoutAt(row).id);
}

// New and Import are left alone here, as neither needs a selected layout.
void LayoutSidebarView::updateControls()
{
    m_count->setText(QString::number(m_model->rowCount()));
    const bool current = m_state.currentIndex().has_value();
    m_duplicate->setEnabled(current);
    m_delete->setEnabled(current);
}

LayoutContextMenu *LayoutSidebarView::contextMenu(const Layout &layout)
{
    return new LayoutContextMenu(m_state, layout, this);
}

bool LayoutSidebarView::eventFilter(QObject *watched, QEvent *event)
{
    // A right click only opens the card's menu; the menu acts on its card, so the selection and
    // the zone selection stay as they are.
    const bool mouse = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease
        || event->type() == QEvent::MouseButtonDblClick;
    // The press alone would already select the card, so it is swallowed along with the release and
    // the double click. The menu still opens, because Qt sends the ContextMenu event separately.
    // Testing `mouse` first is what makes the cast valid.
    if (mouse && watched == m_list->viewport() && static_cast<QMouseEvent *>(event)->button() == Qt::RightButton)
        return true;
    if (event->type() != QEvent::ContextMenu || (watched != m_list && watched != m_list->viewport()))
        return QWidget::eventFilter(watched, event);
    auto *request = static_cast<QContextMenuEvent *>(event);
    QModelIndex index;
    QPoint at;
    // From the keyboard the menu belongs to the current card and opens at its centre, wherever the
    // pointer is. From the mouse it belongs to the card under the pointer, selected or not.
    if (request->reason() == QContextMenuEvent::Keyboard) {
        index = m_list->currentIndex();
        at = m_list->visualRect(index).center();
    } else {
        // Taken from the global position because the event may have reached either the list or the
        // viewport, while indexAt expects viewport coordinates.
        at = m_list->viewport()->mapFromGlobal(request->globalPos());
        index = m_list->indexAt(at);
    }
    if (index.isValid())
        contextMenu(m_model->layoutAt(index.row()))->popup(m_list->viewport()->mapToGlobal(at));
    // Handled even when no card was hit: a request over empty space opens nothing and goes no
    // further.
    return true;
}
