/*
 * Lays out a centred column of greeting, quick-start grid and two buttons over the canvas's
 * backdrop. The buttons do no work of their own: each passes its request to the shared editor
 * state, and the page reacts to the signals that follow. The greeting depends on whether the store
 * holds any layouts, so it is chosen once at construction and again whenever the store reports a
 * change.
 */
#include "Editor/LayoutEmptyStateView.h"

#include "Editor/LayoutCanvas.h"
#include "Editor/LayoutEditorState.h"
#include "Editor/ProminentButton.h"
#include "Editor/QuickStartGrid.h"
#include "Localization/L10n.h"
#include "Persistence/LayoutStore.h"
#include "Settings/DSLabel.h"
#include "Settings/DesignSystem.h"
#include "Settings/Symbols.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

LayoutEmptyStateView::LayoutEmptyStateView(LayoutEditorState &state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("layoutEmptyState"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(36, 36, 36, 36);
    column->setSpacing(28);
    // Equal stretches above and below centre the column. When they shrink to nothing, the margin
    // and the fixed spacing still leave 36 + 16 = 52 px at each end.
    column->addStretch(1);
    column->addSpacing(16);

    auto *titles = new QVBoxLayout;
    titles->setSpacing(14);
    m_title = new DSLabel(QString(), DS::display(), DSLabel::Tone::Primary, this);
    m_title->setAlignment(Qt::AlignHCenter);
    m_subtitle = new DSLabel(QString(), DS::subtitle(), DSLabel::Tone::Secondary, this);
    m_subtitle->setAlignment(Qt::AlignHCenter);
    m_subtitle->setWrapping(true);
    m_subtitle->setMaximumWidth(480);
    titles->addWidget(m_title, 0, Qt::AlignHCenter);
    // Centred by stretches, not by alignment, so the wrapped text gets the height its width needs.
    auto *subtitleRow = new QHBoxLayout;
    subtitleRow->addStretch(1);
    // The factor 100 against 1 and 1 gives the label nearly the whole row until it reaches its 480
    // px maximum; the side stretches then share the rest. In a 700 px row each side gets 110 px.
    subtitleRow->addWidget(m_subtitle, 100);
    subtitleRow->addStretch(1);
    titles->addLayout(subtitleRow);
    column->addLayout(titles);

    m_grid = new QuickStartGrid(m_state, this);
    m_grid->setMaximumWidth(QuickStartGrid::maxWidth);
    column->addWidget(m_grid, 0, Qt::AlignHCenter);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    m_blank = new ProminentButton(L10n::text("Blank Layout"), this);
    m_blank->setObjectName(QStringLiteral("blankLayout"));
    m_blank->setIcon(QIcon(Symbols::pixmap(Symbol::Plus, Qt::white, 14, devicePixelRatioF())));
    m_import = new QPushButton(L10n::text("Import…"), this);
    m_import->setObjectName(QStringLiteral("importLayouts"));
    for (QPushButton *button : {m_blank, m_import}) {
        button->setMinimumHeight(32);
        // Without auto-default, a focused QPushButton leaves Return to its parents; Space still
        // presses it.
        button->setAutoDefault(false);
    }
    buttons->addStretch(1);
    buttons->addWidget(m_blank);
    buttons->addWidget(m_import);
    buttons->addStretch(1);
    column->addLayout(buttons);

    column->addSpacing(16);
    column->addStretch(1);

    connect(m_blank, &QPushButton::clicked, this, [this] { m_state.addLayout(); });
    connect(m_import, &QPushButton::clicked, this, [this] { m_state.setImporting(true); });
    connect(&m_state.store(), &LayoutStore::layoutsChanged, this, &LayoutEmptyStateView::refreshTexts);
    // The labels were created with empty strings, so the first texts are set here, not by a
    // signal.
    refreshTexts();
}

QString LayoutEmptyStateView::title() const
{
    return m_title->text();
}

QString LayoutEmptyStateView::subtitle() const
{
    return m_subtitle->text();
}

void LayoutEmptyStateView::refreshTexts()
{
    const bool empty = m_state.store().layouts().isEmpty();
    m_title->setText(empty ? L10n::text("Lay out your first zones") : L10n::text("Nothing selected yet"));
    m_subtitle->setText(empty ? L10n::text("Start from a shape below, or build one from scratch.")
                              : L10n::text("Choose a layout from the sidebar, or start a new one."));
}

void LayoutEmptyStateView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    LayoutCanvas::paintBackdrop(p, size(), palette());
}
