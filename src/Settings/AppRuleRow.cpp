/*
 * Shows one app rule as a card of controls and turns each edit into a changed copy of the rule for
 * the store. An edit leaves the card's own copy alone, so the card catches up when setRule is
 * called with the rule as stored. setRule refills the header, the switches and then the pickers,
 * and does so without triggering the handlers that write. The zone list and the warning both come
 * from the layout that effectiveZones finds for the target, so they agree with each other even
 * when the chosen display is not connected.
 */
#include "Settings/AppRuleRow.h"

#include "Apps/AppIdentity.h"
#include "Display/DisplayManager.h"
#include "Display/MainScreen.h"
#include "Localization/L10n.h"
#include "Persistence/LayoutStore.h"
#include "Settings/CardList.h"
#include "Settings/DSGroupAccessible.h"
#include "Settings/DSHairline.h"
#include "Settings/DSLabel.h"
#include "Settings/DSToggle.h"
#include "Settings/SwitchRow.h"
#include "Settings/SymbolIcon.h"
#include "Settings/DesignSystem.h"
#include "Settings/Symbols.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int appIconSize = 32;

// The card's name in the accessibility tree: the app's, or its id where the rule has no name.
QString groupName(const AppRule &rule)
{
    // Trimming is for the test alone: a name made of spaces counts as missing, while a real name
    // is returned with its spaces kept.
    return rule.appName.trimmed().isEmpty() ? rule.bundleID : rule.appName;
}

// No screen and a screen without a UUID both come out as no value, so the caller has a single case
// to handle.
std::optional<QString> uuidOfScreen(const std::optional<Screen> &screen)
{
    return screen ? DisplayManager::displayUUID(*screen) : std::nullopt;
}

} // namespace

AppRuleRow::AppRuleRow(const AppRule &rule, LayoutStore &store, DisplayManager &displayManager,
    const WindowSystem &windows, QWidget *parent)
    : QWidget(parent)
    , m_rule(rule)
    , m_store(store)
    , m_displayManager(displayManager)
    , m_windows(windows)
    , m_icon(new QLabel(this))
    , m_name(new DSLabel(QString(), DS::headline(), DSLabel::Tone::Primary, this))
    , m_bundleID(new DSLabel(QString(), DS::caption(), DSLabel::Tone::Secondary, this))
    , m_trash(new QToolButton(this))
    , m_ignore(new DSToggle)
    , m_autoPlace(new DSToggle)
    , m_pickers(new QWidget(this))
    , m_display(new QComboBox(m_pickers))
    , m_zone(new QComboBox(m_pickers))
    , m_warning(new QLabel(m_pickers))
{
    DSGroupAccessible::mark(this, groupName(rule));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);

    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    m_icon->setFixedSize(appIconSize, appIconSize);
    header->addWidget(m_icon);
    auto *names = new QVBoxLayout;
    names->setSpacing(1);
    names->addWidget(m_name);
    names->addWidget(m_bundleID);
    header->addLayout(names, 1);
    m_trash->setAutoRaise(true);
    SymbolIcon::follow(m_trash, Symbol::Trash, 16, &SymbolIcon::destructiveInk);
    m_trash->setToolTip(L10n::text("Remove rule"));
    m_trash->setAccessibleName(L10n::text("Remove rule"));
    // The id is read from m_rule at the moment of the click, so the button removes the rule the
    // card shows by then, not the one it was built with.
    connect(m_trash, &QToolButton::clicked, this, [this] { m_store.deleteRule(m_rule.id); });
    header->addWidget(m_trash);
    column->addLayout(header);
    column->addWidget(new DSHairline(this));

    column->addWidget(switchRow(m_ignore, L10n::text("Skip drag-to-snap"),
        L10n::text("Paneloom won't snap this app's windows when you drag them with the snap key."), this));
    // setRule blocks this signal while it sets the switch. Without that, merely showing a rule
    // would write it back to the store.
    connect(m_ignore, &DSToggle::toggled, this, [this](bool on) {
        // Starts from the whole current rule because the store replaces the whole record; a rule
        // built from this field alone would lose the name and the target.
        AppRule changed = m_rule;
        changed.ignore = on;
        write(changed);
    });

    auto *autoPlaceColumn = new QVBoxLayout;
    autoPlaceColumn->setSpacing(6);
    autoPlaceColumn->addWidget(switchRow(m_autoPlace, L10n::text("Auto-place new windows"),
        L10n::text("Snap a freshly opened window into a specific zone."), this));
    connect(m_autoPlace, &DSToggle::toggled, this, [this](bool on) {
        AppRule changed = m_rule;
        // Off forgets the target; on starts again from the main display and the first zone.
        if (on)
            changed.autoPlace.emplace(AutoPlaceTarget{std::nullopt, 0});
        else
            changed.autoPlace.reset();
        write(changed);
    });

    // Plain text, so a message that happens to look like markup is shown literally.
    m_warning->setTextFormat(Qt::PlainText);
    m_warning->setFont(DS::caption());
    m_warning->setWordWrap(true);
    auto *pickers = new QHBoxLayout(m_pickers);
    pickers->setContentsMargins(4, 2, 0, 0);
    pickers->setSpacing(12);
    auto *displayLabel = new DSLabel(L10n::text("Display"), DS::body(), DSLabel::Tone::Primary, m_pickers);
    displayLabel->setBuddy(m_display);
    // As wide as their entries (up to the maximum), never squeezed by the warning beside them.
    m_display->setMaximumWidth(260);
    m_display->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_display->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *zoneLabel = new DSLabel(L10n::text("Zone"), DS::body(), DSLabel::Tone::Primary, m_pickers);
    zoneLabel->setBuddy(m_zone);
    m_zone->setMaximumWidth(200);
    m_zone->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_zone->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *displayPair = new QHBoxLayout;
    displayPair->setSpacing(6);
    displayPair->addWidget(displayLabel);
    displayPair->addWidget(m_display);
    auto *zonePair = new QHBoxLayout;
    zonePair->setSpacing(6);
    zonePair->addWidget(zoneLabel);
    zonePair->addWidget(m_zone);
    pickers->addLayout(displayPair);
    pickers->addLayout(zonePair);
    pickers->addWidget(m_warning, 1);
    pickers->addStretch(); // takes the room while there is no warning
    autoPlaceColumn->addWidget(m_pickers);
    column->addLayout(autoPlaceColumn);

    // A combo box emits activated for a user's choice and not for setCurrentIndex, so refilling
    // the pickers cannot come back here as an edit.
    connect(m_display, &QComboBox::activated, this, [this](int index) {
        // changed.autoPlace is dereferenced below, which needs a target to be present.
        if (!m_rule.autoPlace)
            return;
        // The main display entry carries a null variant, which becomes "no UUID" in the rule; the
        // other entries carry their UUID as a string.
        const QVariant uuid = m_display->itemData(index);
        AppRule changed = m_rule;
        changed.autoPlace->displayUUID = uuid.isNull() ? std::nullopt : std::optional<QString>(uuid.toString());
        write(changed);
    });
    connect(m_zone, &QComboBox::activated, this, [this](int index) {
        if (!m_rule.autoPlace)
            return;
        AppRule changed = m_rule;
        // The item data is the index counted from 0, although the label counts from 1: choosing
        // "Zone 3" stores 2.
        changed.autoPlace->zoneIndex = m_zone->itemData(index).toLongLong();
        write(changed);
    });

    // The labels, switches and pickers are still empty here; this first call fills them and must
    // follow the creation of the layouts and widgets above.
    setRule(rule);
    applyColors();
}

// m_rule is assigned first because refreshPickers reads the member and not the parameter.
void AppRuleRow::setRule(const AppRule &rule)
{
    m_rule = rule;
    m_icon->setPixmap(AppIdentity::icon(rule.bundleID).pixmap(appIconSize, appIconSize));
    m_name->setText(rule.appName);
    DSGroupAccessible::mark(this, groupName(rule));
    m_bundleID->setText(rule.bundleID);
    {
        const QSignalBlocker blockIgnore(m_ignore);
        const QSignalBlocker blockAutoPlace(m_autoPlace);
        m_ignore->setChecked(rule.ignore);
        m_autoPlace->setChecked(rule.autoPlace.has_value());
    }
    // With no target, refreshPickers returns at once and the pickers keep their old entries,
    // unseen, until a target exists again.
    m_pickers->setVisible(rule.autoPlace.has_value());
    refreshPickers();
}

// Rebuilds the display list, then the zones that follow from the target, then the warning. Nothing
// is written: a stored display or zone that cannot be matched is shown as no selection and stays
// in the rule until the user picks another.
void AppRuleRow::refreshPickers()
{
    if (!m_rule.autoPlace)
        return;
    const AutoPlaceTarget &target = *m_rule.autoPlace;
    {
        const QSignalBlocker block(m_display);
        m_display->clear();
        m_display->addItem(L10n::text("Main display (current)"), QVariant());
        const QList<Screen> &screens = m_displayManager.screens();
        for (qsizetype i = 0; i < screens.size(); ++i) {
            // A screen without a UUID could not be stored as a target, so it is left out. The
            // others keep their number in the screen list: if the second of three screens has
            // none, the entries read Display 1 and Display 3.
            const std::optional<QString> uuid = DisplayManager::displayUUID(screens.at(i));
            if (!uuid)
                continue;
            m_display->addItem(L10n::text("Display %1 — %2").arg(QString::number(i + 1), screens.at(i).name), *uuid);
        }
        // A display that is not connected matches no entry.
        m_display->setCurrentIndex(target.displayUUID ? m_display->findData(*target.displayUUID) : 0);
    }

    const QList<Zone> zones = effectiveZones(target.displayUUID, m_store, m_displayManager, m_windows);
    {
        const QSignalBlocker block(m_zone);
        m_zone->clear();
        if (zones.isEmpty()) {
            // Stands in for the missing zones so that the disabled box still says why it is empty.
            m_zone->addItem(L10n::text("No zones available"), qint64(0));
        } else {
            for (qsizetype i = 0; i < zones.size(); ++i)
                m_zone->addItem(zoneLabel(zones.at(i), i), qint64(i));
        }
        m_zone->setEnabled(!zones.isEmpty());
        // Checked as a 64-bit number before the cast to int below. Cast unchecked, an index of
        // 4294967296 would narrow to 0 and select the first zone.
        const bool inRange = target.zoneIndex >= 0 && target.zoneIndex < zones.size();
        m_zone->setCurrentIndex(zones.isEmpty() ? 0 : (inRange ? int(target.zoneIndex) : -1));
    }

    const std::optional<QString> warning = warningText(zones, target.zoneIndex);
    m_warning->setText(warning.value_or(QString()));
    m_warning->setVisible(warning.has_value());
}

// Takes the orange from the card's palette, so it has to run again when that changes. Setting the
// label's palette sends the change event to the label and not to the card, so changeEvent does not
// loop.
void AppRuleRow::applyColors()
{
    QPalette orange = m_warning->palette();
    orange.setColor(QPalette::WindowText, DS::orangeText(palette()));
    m_warning->setPalette(orange);
}

void AppRuleRow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyColors();
}

QString AppRuleRow::shownWarning() const
{
    // isVisibleTo(this) ignores whether the card itself is on screen, so the answer also holds
    // before the window is shown. A warning left over from an earlier target is not reported while
    // the pickers are hidden.
    return m_pickers->isVisibleTo(this) && m_warning->isVisibleTo(this) ? m_warning->text() : QString();
}

QList<Zone> AppRuleRow::effectiveZones(const std::optional<QString> &displayUUID, const LayoutStore &store,
    const DisplayManager &displayManager, const WindowSystem &windows)
{
    const QList<Screen> &screens = displayManager.screens();
    std::optional<QString> uuid;
    if (displayUUID) {
        // The requested UUID is accepted only if a connected screen reports it. A screen without a
        // UUID gives no value, which cannot equal the requested one.
        for (const Screen &screen : screens) {
            if (DisplayManager::displayUUID(screen) == displayUUID)
                uuid = displayUUID;
        }
    }
    // Reached with no value both when the target names no display and when its display is gone, so
    // the two cases share the fallbacks.
    if (!uuid)
        uuid = uuidOfScreen(MainScreen::of(screens, windows, displayManager.displaySystem()));
    if (!uuid && !screens.isEmpty())
        uuid = DisplayManager::displayUUID(screens.first());
    if (!uuid)
        return {};
    const std::optional<Layout> layout = store.layoutForDisplayUUID(*uuid);
    return layout ? layout->zones : QList<Zone>{};
}

QString AppRuleRow::zoneLabel(const Zone &zone, qsizetype index)
{
    // Both values go in through one arg call, so a "%1" or "%2" inside a zone's own name stays as
    // text. An empty name is treated like no name.
    if (zone.name && !zone.name->isEmpty())
        return QStringLiteral("%1. %2").arg(QString::number(index + 1), *zone.name);
    return L10n::text("Zone %1").arg(index + 1);
}

// With three zones, index 3 is reported as Zone 4 and index -1 as Zone 0. The largest index,
// 9223372036854775807, is raised by one as an unsigned number, since the signed sum would
// overflow.
std::optional<QString> AppRuleRow::warningText(const QList<Zone> &zones, qint64 zoneIndex)
{
    if (zones.isEmpty())
        return L10n::text("Bind a layout to this display first.");
    if (zoneIndex >= 0 && zoneIndex < zones.size())
        return std::nullopt;
    // The index comes from the library file and may be any 64-bit number.
    const QString number = zoneIndex >= 0 ? QString::number(quint64(zoneIndex) + 1) : QString::number(zoneIndex + 1);
    return L10n::text("Zone %1 doesn't exist in the active layout.").arg(number);
}

// m_rule is left as it was; the new state reaches the card through setRule.
void AppRuleRow::write(AppRule rule)
{
    m_store.upsert(std::move(rule));
}

void AppRuleRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    CardList::paintCard(painter, rect(), palette());
}
