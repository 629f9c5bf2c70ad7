/*
 * Builds the controls once and then keeps them in step with the editor state and the store through
 * two refresh methods, one for the canvas options and one for the preview button. User input goes
 * to the state, whose change signal leads back to refreshOptions. Both refreshes end in arrange,
 * as do resizes, because a changed control can alter the width that the single row needs. The
 * preview button works either by click or by menu, and m_singleScreen tells which.
 */
#include "Editor/LayoutDetailToolbar.h"

#include "Display/DisplayManager.h"
#include "Editor/FirstThatFits.h"
#include "Editor/GridStepper.h"
#include "Localization/L10n.h"
#include "Localization/PlainText.h"
#include "Persistence/LayoutStore.h"
#include "Settings/DSLabel.h"
#include "Settings/DesignSystem.h"
#include "Settings/SymbolView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// wideRowWidth and arrange both use the horizontal margin and the row spacing; a value changed in
// just one of them would make the toolbar switch rows at the wrong width.
constexpr int horizontalMargin = 16;
constexpr int verticalMargin = 8;
constexpr int rowSpacing = 14;

} // namespace

LayoutDetailToolbar::LayoutDetailToolbar(LayoutEditorState &state, PreviewLayout onPreviewLayout, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_onPreviewLayout(std::move(onPreviewLayout))
{
    setObjectName(QStringLiteral("layoutToolbar"));
    // Ignored lets the parent make the toolbar narrower than its single row, without which the
    // narrow arrangement would not come up.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);

    // The two groups keep their own size; the gap before the preview control takes the rest.
    m_aspectGroup = new QWidget(this);
    m_aspectGroup->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *aspectRow = new QHBoxLayout(m_aspectGroup);
    aspectRow->setContentsMargins(0, 0, 0, 0);
    aspectRow->setSpacing(6);
    aspectRow->addWidget(new SymbolView(Symbol::Aspectratio, 15, DSLabel::Tone::Secondary, m_aspectGroup));
    m_aspect = new QComboBox(m_aspectGroup);
    m_aspect->setAccessibleName(L10n::text("Aspect"));
    m_aspect->setToolTip(PlainText::toolTip(L10n::text("Preview canvas aspect ratio")));
    // The enum value travels as item data, so choosing and finding an entry do not depend on its
    // position in the list.
    for (PreviewAspect aspect : PreviewAspects::all())
        m_aspect->addItem(PreviewAspects::label(aspect), int(aspect));
    m_aspect->setFixedWidth(170);
    aspectRow->addWidget(m_aspect);
    // activated is emitted for a user's choice only, so refreshOptions can set the index without a
    // signal blocker, unlike the check box and the stepper.
    connect(m_aspect, &QComboBox::activated, this,
        [this](int index) { m_state.setPreviewAspect(static_cast<PreviewAspect>(m_aspect->itemData(index).toInt())); });

    m_snapGroup = new QWidget(this);
    m_snapGroup->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *snapRow = new QHBoxLayout(m_snapGroup);
    snapRow->setContentsMargins(0, 0, 0, 0);
    snapRow->setSpacing(6);
    m_snap = new QCheckBox(L10n::text("Snap to grid"), m_snapGroup);
    m_snap->setToolTip(PlainText::toolTip(L10n::text("Snap zone moves and resizes to a regular grid")));
    m_snap->setAccessibleName(L10n::text("Snap to grid"));
    snapRow->addWidget(m_snap);
    m_stepper = new GridStepper(m_snapGroup);
    m_stepper->setAccessibleName(L10n::text("Grid divisions"));
    snapRow->addWidget(m_stepper);
    connect(m_snap, &QCheckBox::toggled, this, [this](bool on) { m_state.setSnapToGrid(on); });
    connect(m_stepper, &QSpinBox::valueChanged, this, [this](int value) { m_state.setGridDivisions(value); });

    m_preview = new QPushButton(this);
    m_preview->setToolTip(PlainText::toolTip(
        L10n::text("Flashes the current layout on the actual display so you can sanity-check it before applying.")));
    m_previewMenu = new QMenu(this);
    // With several displays m_singleScreen is empty and the click does nothing here; the button's
    // menu does the work.
    connect(m_preview, &QPushButton::clicked, this, [this] {
        if (m_singleScreen)
            m_onPreviewLayout(m_layout, *m_singleScreen);
    });

    LayoutStore &store = m_state.store();
    connect(&m_state, &LayoutEditorState::canvasOptionsChanged, this, &LayoutDetailToolbar::refreshOptions);
    for (auto signal :
        {&LayoutStore::layoutsChanged, &LayoutStore::profilesChanged, &LayoutStore::activeProfileIDChanged})
        connect(&store, signal, this, &LayoutDetailToolbar::refreshPreview);
    connect(&m_state.displayManager(), &DisplayManager::screensChanged, this, &LayoutDetailToolbar::refreshPreview);
    connect(&m_state, &LayoutEditorState::selectionChanged, this, &LayoutDetailToolbar::refreshPreview);
    applyIcons();
    refreshOptions();
    refreshPreview();
    // Forced because m_arrangement starts as wide: an unforced call that wants the wide row
    // returns early, even if no layout has been installed yet.
    arrange(true);
}

void LayoutDetailToolbar::applyIcons()
{
    const QColor ink = DS::primary(palette(), 0.85);
    m_snap->setIcon(QIcon(Symbols::pixmap(Symbol::SquareGrid3x3, ink, 14, devicePixelRatioF())));
    m_preview->setIcon(QIcon(Symbols::pixmap(Symbol::Display, ink, 14, devicePixelRatioF())));
}

void LayoutDetailToolbar::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The ink colour is baked into the pixmaps, so a switch between light and dark needs new ones.
    if (event->type() == QEvent::PaletteChange)
        applyIcons();
}

QPushButton *LayoutDetailToolbar::previewControl() const
{
    // isHidden looks at the button's own flag rather than at what is on screen, so the button is
    // returned even before the window is shown.
    return m_preview->isHidden() ? nullptr : m_preview;
}

void LayoutDetailToolbar::refreshOptions()
{
    m_aspect->setCurrentIndex(m_aspect->findData(int(m_state.previewAspect())));
    {
        // Without the blocker, toggled would write the value back into the state in the middle of
        // this refresh.
        const QSignalBlocker blockSnap(m_snap);
        m_snap->setChecked(m_state.snapToGrid());
    }
    {
        const QSignalBlocker blockStepper(m_stepper);
        m_stepper->setValue(m_state.gridDivisions());
    }
    // Hidden with the grid off; the divisions are kept for when it comes back.
    m_stepper->setVisible(m_state.snapToGrid());
    // The snap group is narrower without its stepper, so hiding it can make everything fit on one
    // row again.
    arrange();
}

void LayoutDetailToolbar::refreshPreview()
{
    const auto idx = m_state.currentIndex();
    const QList<LayoutEditorState::BoundScreen> bound
        = idx ? m_state.boundScreens(m_state.store().layouts()[*idx].id) : QList<LayoutEditorState::BoundScreen>();
    // With no current layout the old copy stays in m_layout, which does no harm: the bound list is
    // empty then and the button is hidden.
    if (idx)
        m_layout = m_state.store().layouts()[*idx];
    // Clearing deletes the old entries together with their handlers, which hold screens from the
    // previous refresh.
    m_previewMenu->clear();
    m_singleScreen.reset();
    // An empty callback also hides the control, so the handlers do not get to call an empty
    // std::function, which would throw.
    const bool shown = m_onPreviewLayout && !bound.isEmpty();
    m_preview->setVisible(shown);
    if (!shown) {
        m_preview->setMenu(nullptr);
        arrange();
        return;
    }
    // Display indices count from 0 and labels from 1: a single screen with displayIdx 0 reads
    // "Preview on Display 1".
    if (bound.size() == 1) {
        m_singleScreen = bound.first().screen;
        m_preview->setMenu(nullptr);
        m_preview->setText(L10n::text("Preview on Display %1").arg(bound.first().displayIdx + 1));
    } else {
        for (const LayoutEditorState::BoundScreen &entry : bound) {
            const QString number = QString::number(entry.displayIdx + 1);
            QAction *item = m_previewMenu->addAction(
                PlainText::mnemonicSafe(L10n::text("Display %1 — %2").arg(number, entry.screen.name)));
            // The screen is copied, as `bound` is gone when the item is clicked; the layout is
            // read from m_layout at that moment.
            connect(item, &QAction::triggered, this,
                [this, screen = entry.screen] { m_onPreviewLayout(m_layout, screen); });
        }
        m_preview->setMenu(m_previewMenu);
        m_preview->setText(L10n::text("Preview on display"));
    }
    m_preview->setAccessibleName(m_preview->text());
    arrange();
}

int LayoutDetailToolbar::wideRowWidth() const
{
    // width() includes the margins, so both sides, 2 × 16 = 32 px, are added to the row before the
    // two are compared.
    return FirstThatFits::rowWidth({m_aspectGroup, m_snapGroup, m_preview}, rowSpacing, 1) + 2 * horizontalMargin;
}

void LayoutDetailToolbar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void LayoutDetailToolbar::arrange(bool force)
{
    const Arrangement wanted = width() >= wideRowWidth() ? Arrangement::wide : Arrangement::narrow;
    // Most steps of a window resize end here; the installed layout then moves the controls by
    // itself.
    if (!force && wanted == m_arrangement)
        return;
    m_arrangement = wanted;
    // The groups stay; only the rows that hold them are made anew.
    delete layout();
    // A widget accepts a new layout only when it has none, hence the delete first. Deleting a
    // layout leaves its widgets alive, as they are children of the toolbar.
    auto *outer = new QVBoxLayout(this);
    // The arrangement answers to the width; the width never answers to the arrangement.
    outer->setSizeConstraint(QLayout::SetNoConstraint);
    outer->setContentsMargins(horizontalMargin, verticalMargin, horizontalMargin, verticalMargin);
    outer->setSpacing(8);
    auto *first = new QHBoxLayout;
    first->setSpacing(rowSpacing);
    first->addWidget(m_aspectGroup);
    if (wanted == Arrangement::wide)
        first->addWidget(m_snapGroup);
    first->addSpacing(8);
    first->addStretch(1);
    first->addWidget(m_preview);
    outer->addLayout(first);
    if (wanted == Arrangement::narrow) {
        auto *second = new QHBoxLayout;
        second->addWidget(m_snapGroup);
        second->addStretch(1);
        outer->addLayout(second);
    }
    // A second row changes the fixed height, so the parent has to ask for the size hint again.
    updateGeometry();
    // Placed now, so what is read right after a change is what will be shown.
    outer->activate();
}
