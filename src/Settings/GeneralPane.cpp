/*
 * Binds the page's controls to the preferences in both directions and keeps a card about the
 * desktop's own tiling up to date. Most cards are built once in the constructor, and their
 * controls then follow the preferences' change signals. The tiling card is instead thrown away and
 * built anew by rebuildTilingCard whenever the tiling values, either modifier or the palette
 * change. Changes made outside the program come in through refreshTiling, which runs when the page
 * is shown and when the application becomes active again.
 */
#include "Settings/GeneralPane.h"

#include "Editor/ProminentButton.h"
#include "Localization/L10n.h"
#include "Settings/DSFormRow.h"
#include "Settings/DSHairline.h"
#include "Settings/DSLabel.h"
#include "Settings/DSPill.h"
#include "Settings/DSSlider.h"
#include "Settings/DSToggle.h"
#include "Settings/DesignSystem.h"
#include "Settings/NativeTiling.h"
#include "Settings/PaneBindings.h"
#include "Settings/PaneCard.h"
#include "Settings/Preferences.h"
#include "Settings/RetireWidget.h"
#include "Settings/SnapModifier.h"

#include <QComboBox>
#include <QEvent>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The picker's items: the offered keys, plus the stored one where it is not offered (the Fn key,
// which is never held here, is offered only when it is already chosen).
void fillModifiers(QComboBox *combo, const QList<SnapModifier> &offered, SnapModifier stored)
{
    // Works on a copy, so `offered` stays the plain list for the next refill. With shift, control,
    // option and command offered and Fn stored, the list has five items; once the user picks
    // shift, the refill leaves four. A stored `none` that isn't offered goes last.
    QList<SnapModifier> items = offered;
    if (!items.contains(stored))
        items.insert(stored == SnapModifier::none ? items.size() : int(SnapModifier::function), stored);
    // Clearing and refilling would otherwise emit currentIndexChanged while the list is half
    // built.
    const QSignalBlocker blocker(combo);
    combo->clear();
    for (SnapModifier modifier : items)
        combo->addItem(title(modifier), rawValue(modifier));
    // The stored key is in the list by now, so the lookup finds it.
    combo->setCurrentIndex(combo->findData(rawValue(stored)));
}

} // namespace

// Both references are kept and used by later signal handlers, so the preferences and the tiling
// object must outlive the page.
GeneralPane::GeneralPane(Preferences &preferences, NativeTiling &tiling, QWidget *parent)
    : QWidget(parent)
    , m_preferences(preferences)
    , m_tiling(tiling)
{
    using namespace PaneBindings;
    QVBoxLayout *cards = PaneCard::pageColumn(this);

    auto *startup = new PaneCard(Symbol::PowerCircleFill, L10n::text("Startup"));
    const QString launch = L10n::text("Launch at login");
    startup->addRow(new DSFormRow(launch, std::nullopt,
                        toggle(preferences, &Preferences::launchAtLogin, &Preferences::setLaunchAtLogin,
                            &Preferences::launchAtLoginChanged, launch)),
        QStringLiteral("launchAtLogin"));
    cards->addWidget(startup);

    auto *dragging = new PaneCard(Symbol::RectangleDashedAndPaperclip, L10n::text("Dragging"));
    dragging->addRow(modifierRow(L10n::text("Snap modifier"), QString(), false, false), QStringLiteral("snapModifier"));
    dragging->addRow(modifierRow(L10n::text("Span modifier"),
                         L10n::text("Hold with the snap key to cover several zones."), true, true),
        QStringLiteral("spanModifier"));
    const QString edges = L10n::text("Snap to screen edges");
    dragging->addRow(new DSFormRow(edges, L10n::text("Drag to an edge or corner, no modifier needed."),
                         toggle(preferences, &Preferences::dragToEdgeEnabled, &Preferences::setDragToEdgeEnabled,
                             &Preferences::dragToEdgeEnabledChanged, edges)),
        QStringLiteral("edgeSnap"));
    cards->addWidget(dragging);

    auto *hold = new PaneCard(Symbol::EyeCircleFill, L10n::text("Hold to Preview"));
    const QString holdTitle = L10n::text("Show zones while holding the snap key");
    hold->addRow(new DSFormRow(holdTitle, std::nullopt,
                     toggle(preferences, &Preferences::holdToPreviewEnabled, &Preferences::setHoldToPreviewEnabled,
                         &Preferences::holdToPreviewEnabledChanged, holdTitle)),
        QStringLiteral("holdToPreview"));
    const QString delayTitle = L10n::text("Preview delay");
    // The ends of the slider come from the range declared in Preferences, so a new range there
    // needs no change here.
    DSSlider *delay = slider(preferences, &Preferences::holdToPreviewDelay, &Preferences::setHoldToPreviewDelay,
        &Preferences::holdToPreviewDelayChanged, Preferences::holdToPreviewDelayRange.lowest,
        Preferences::holdToPreviewDelayRange.highest, delayTitle);
    delay->setObjectName(QStringLiteral("holdDelaySlider"));
    DSPill *delayPill = pill(
        preferences, &Preferences::holdToPreviewDelay, &Preferences::holdToPreviewDelayChanged, &PaneBindings::seconds);
    delayPill->setObjectName(QStringLiteral("holdDelayPill"));
    // The delay means nothing while the preview is off, so slider and pill are disabled with it.
    // The stored delay isn't touched and is there again when the preview is switched back on.
    auto followHold = [this, delay, delayPill] {
        const bool on = m_preferences.holdToPreviewEnabled();
        delay->setEnabled(on);
        delayPill->setEnabled(on);
    };
    // Called once by hand because the connection below reports only later changes, not the present
    // value.
    followHold();
    connect(&preferences, &Preferences::holdToPreviewEnabledChanged, this, followHold);
    hold->addRow(new DSFormRow(delayTitle, std::nullopt, PaneCard::controlBox({delay, PaneCard::pillBox(delayPill)})),
        QStringLiteral("holdDelay"));
    cards->addWidget(hold);

    auto *handles = new PaneCard(Symbol::ArrowLeftAndRightSquare, L10n::text("Resize Handles"));
    const QString handlesTitle = L10n::text("Resize handles between windows");
    handles->addRow(
        new DSFormRow(handlesTitle,
            L10n::text("Drag the seam between two snapped windows to resize both. Your saved layout "
                       "doesn't change."),
            toggle(preferences, &Preferences::liveResizeHandlesEnabled, &Preferences::setLiveResizeHandlesEnabled,
                &Preferences::liveResizeHandlesEnabledChanged, handlesTitle)),
        QStringLiteral("resizeHandles"));
    cards->addWidget(handles);
    cards->addStretch(1);

    connect(&tiling, &NativeTiling::valuesChanged, this, &GeneralPane::rebuildTilingCard);
    // The modifiers matter to the tiling card because they are part of the question whether the
    // desktop's tiling conflicts.
    connect(&preferences, &Preferences::snapModifierChanged, this, &GeneralPane::rebuildTilingCard);
    connect(&preferences, &Preferences::spanModifierChanged, this, &GeneralPane::rebuildTilingCard);
    // Picks up settings changed in another program once the user comes back. A hidden page skips
    // this, as showEvent refreshes it when it next appears.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive && isVisible())
            refreshTiling();
    });
    // Runs after the fixed cards are in the layout, since the tiling card is inserted among them
    // by index.
    rebuildTilingCard();
}

// Builds the row for either modifier: `span` decides which preference is read, written and
// watched, and `offersNone` adds the choice of no key at all.
QWidget *GeneralPane::modifierRow(const QString &rowTitle, const QString &helper, bool offersNone, bool span)
{
    QList<SnapModifier> offered{
        SnapModifier::shift, SnapModifier::control, SnapModifier::option, SnapModifier::command};
    if (offersNone)
        offered.append(SnapModifier::none);
    auto *combo = new QComboBox;
    // A fixed width keeps the picker from changing size when a refill changes its items.
    combo->setFixedWidth(170);
    // Reads the preference at each call, so the first fill and every later refill see the current
    // key.
    auto stored = [this, span] { return span ? m_preferences.spanModifier() : m_preferences.snapModifier(); };
    fillModifiers(combo, offered, stored());
    // `activated` fires for the user's choices only, not when fillModifiers sets the index, so a
    // refill never writes back to the preferences.
    connect(combo, &QComboBox::activated, this, [this, combo, span](int index) {
        // Items carry the raw value as text; one that doesn't map back to a modifier is ignored
        // and the preference stays as it was.
        const std::optional<SnapModifier> chosen = snapModifierFromRawValue(combo->itemData(index).toString());
        if (!chosen)
            return;
        if (span)
            m_preferences.setSpanModifier(*chosen);
        else
            m_preferences.setSnapModifier(*chosen);
    });
    // Keeps the picker right when the key is changed elsewhere, and drops an item that was listed
    // only because it was stored. With the combo as context the connection ends with it, and
    // `offered` is captured by value because the local list is gone by then.
    connect(&m_preferences, span ? &Preferences::spanModifierChanged : &Preferences::snapModifierChanged, combo,
        [combo, offered, stored] { fillModifiers(combo, offered, stored()); });
    // An empty helper becomes nullopt, so the row is told there is no helper text rather than
    // given a blank one.
    auto *row = new DSFormRow(rowTitle, helper.isEmpty() ? std::nullopt : std::optional<QString>(helper), combo);
    // The buddy link ties the title to the picker for keyboard mnemonics and screen readers.
    row->titleLabel()->setBuddy(combo);
    return row;
}

void GeneralPane::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    refreshTiling();
}

void GeneralPane::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The status colours and the prominent button are the look's own.
    if (event->type() == QEvent::PaletteChange)
        rebuildTilingCard();
}

void GeneralPane::refreshTiling()
{
    // Nothing is redrawn here: the card follows when the tiling object emits valuesChanged.
    m_tiling.refresh();
}

void GeneralPane::rebuildTilingCard()
{
    // Rebuilt whole on every change: it is small, and this keeps what it shows a function of the
    // stored values alone.
    const bool hadFocus = m_tilingCard && m_tilingCard->isAncestorOf(QApplication::focusWidget());
    if (m_tilingCard) {
        // Its own buttons may be what changed the values: delete it once their click is over.
        layout()->removeWidget(m_tilingCard);
        retireWidget(m_tilingCard);
        // Cleared by hand because the retired card may live on for a while, and tilingCard() must
        // not return it.
        m_tilingCard = nullptr;
    }
    // Without tiling values there is nothing to show, so the page goes without the card until a
    // later rebuild finds some.
    if (m_tiling.values().isEmpty())
        return;

    const QList<NativeTiling::Setting> conflicts
        = m_tiling.conflicts(m_preferences.snapModifier(), m_preferences.spanModifier());
    auto *card = new PaneCard(Symbol::RectangleSplit2x1Fill, L10n::text("Desktop Window Tiling"));
    card->setObjectName(QStringLiteral("tilingCard"));

    auto *status = new QWidget;
    status->setObjectName(QStringLiteral("tilingStatus"));
    auto *statusRow = new QHBoxLayout(status);
    statusRow->setContentsMargins(0, 4, 0, 4);
    statusRow->setSpacing(12);
    // This one flag picks colour, symbol, text and the turn-off button, so they can't disagree.
    const bool conflicting = !conflicts.isEmpty();
    auto *icon = new QLabel;
    icon->setObjectName(QStringLiteral("tilingStatusIcon"));
    icon->setFixedSize(18, 18);
    const QColor tint = conflicting ? DS::orange(palette()) : DS::green(palette());
    // Stored as a property as well, so the colour can be read without looking into the pixmap.
    icon->setProperty("statusColor", tint);
    icon->setPixmap(Symbols::pixmap(conflicting ? Symbol::ExclamationmarkTriangleFill : Symbol::CheckmarkCircleFill,
        tint, 18, devicePixelRatioF()));
    statusRow->addWidget(icon);
    auto *text = new DSLabel(
        conflicting ? L10n::text("Desktop tiling competes with Paneloom") : L10n::text("No conflicts with Paneloom"),
        DS::systemFont(13, QFont::Medium));
    text->setObjectName(QStringLiteral("tilingStatusText"));
    statusRow->addWidget(text, 1);
    statusRow->addSpacing(16);
    if (conflicting) {
        auto *turnOff = new ProminentButton(L10n::text("Turn Off Desktop Tiling"));
        turnOff->setObjectName(QStringLiteral("turnOffTiling"));
        // The list is captured by value: the local one ends with this method, and a set() that
        // leads to a rebuild in mid-loop must not disturb the iteration.
        connect(turnOff, &QPushButton::clicked, this, [this, conflicts] {
            for (NativeTiling::Setting setting : conflicts)
                m_tiling.set(setting, false);
        });
        statusRow->addWidget(turnOff);
    }
    card->addRow(status, QStringLiteral("nativeTiling"));

    for (NativeTiling::Setting setting : NativeTiling::allSettings) {
        // Settings the desktop has no match for get no row.
        if (!m_tiling.hasCounterpart(setting))
            continue;
        auto *toggle = new DSToggle;
        toggle->setAccessibleName(NativeTiling::title(setting));
        // A setting with no stored value is shown as on.
        toggle->setChecked(m_tiling.values().value(setting, true));
        // `clicked` and not `toggled`, so the setChecked above doesn't write the value back.
        connect(toggle, &QAbstractButton::clicked, this, [this, setting](bool on) { m_tiling.set(setting, on); });
        card->addRow(new DSFormRow(NativeTiling::title(setting), NativeTiling::helper(setting), toggle));
    }

    // A button that could do nothing is left out.
    if (m_tiling.canOpenSystemSettings()) {
        auto *open = new QPushButton(L10n::text("Open Desktop Settings…"));
        open->setObjectName(QStringLiteral("openDesktopSettings"));
        open->setFlat(true);
        connect(open, &QPushButton::clicked, this, [this] { m_tiling.openSystemSettings(); });
        auto *openRow = new QWidget;
        auto *openLayout = new QHBoxLayout(openRow);
        openLayout->setContentsMargins(0, 0, 0, 0);
        openLayout->addStretch(1);
        openLayout->addWidget(open);
        // Goes straight into the content layout rather than through addRow, with its own hairline
        // above the button.
        card->contentLayout()->addWidget(new DSHairline);
        card->contentLayout()->addWidget(openRow);
    }

    // Index 2 puts the card after startup and dragging, also when it first appears later on. The
    // cast relies on the page's layout being the QVBoxLayout made in the constructor.
    static_cast<QVBoxLayout *>(layout())->insertWidget(m_tilingIndex, card);
    m_tilingCard = card;
    // The focused control went away with the old card, so the new card takes the focus and
    // keyboard users stay in this part of the page.
    if (hadFocus)
        card->setFocus();
}
