/*
 * Builds the settings page that ties layouts to numbered workspaces on each display. The
 * constructor makes the fixed parts once and connects the change signals of the store, display
 * manager, space tracker and preferences to refresh(). That brings the switches, note and empty
 * state up to date and swaps the display sections for new ones from buildSections(). User input
 * goes the other way: a switch writes to the preferences and a picker to the store, and their
 * change signals bring the page round. Sections and pickers are found again by object names made
 * from display UUID and ordinal, so those names must stay the same across rebuilds.
 */
#include "Settings/SpacesView.h"

#include "Display/DisplayManager.h"
#include "Display/SpaceTracker.h"
#include "Localization/L10n.h"
#include "Persistence/LayoutStore.h"
#include "Settings/DSGroupAccessible.h"
#include "Settings/DSLabel.h"
#include "Settings/PaneCard.h"
#include "Settings/RetireWidget.h"
#include "Settings/DSToggle.h"
#include "Settings/SwitchRow.h"
#include "Settings/DesignSystem.h"
#include "Settings/TintedText.h"
#include "Settings/Preferences.h"
#include "Settings/SymbolView.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The ceiling on rows in one display section; qint64 so that std::min and std::max accept it
// beside the workspace counts.
constexpr qint64 maxRows = 16;

// A widget that paints a rounded rectangle behind its content.
class Panel : public QWidget
{
public:
    // `fill` is kept as a function and asked again at each paint, so the background follows a
    // palette change without anyone having to tell the panel.
    Panel(qreal radius, std::function<QColor(const QPalette &)> fill, QWidget *parent)
        : QWidget(parent)
        , m_radius(radius)
        , m_fill(std::move(fill))
    { }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const QColor color = m_fill(palette());
        // An invalid colour means no background: the rows of inactive workspaces return a default
        // QColor and stop here.
        if (!color.isValid() || color.alpha() == 0)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(DS::Shape::rounded(m_radius).path(rect()), color);
    }

private:
    qreal m_radius;
    std::function<QColor(const QPalette &)> m_fill;
};

// The ordinal on a small tile, accent when the workspace is active.
class Badge : public QWidget
{
public:
    Badge(qint64 ordinal, bool active, QWidget *parent)
        : QWidget(parent)
        , m_text(QString::number(ordinal))
        , m_active(active)
    {
        // Fixed, so one-digit and two-digit ordinals take the same width and the titles beside
        // them line up from row to row.
        setFixedSize(28, 24);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The tint is translucent, so what lies under the badge shows through; the text colour
        // below has to allow for that.
        painter.fillPath(
            DS::Shape::rounded(6).path(rect()), m_active ? DS::accent(palette(), 0.18) : DS::primary(palette(), 0.06));
        painter.setFont(DS::systemFont(13, QFont::DemiBold));
        // The active row's own wash lies under the badge's tint, on the card.
        const QColor ground = DS::over(
            DS::accent(palette(), 0.18), DS::over(DS::accent(palette(), 0.05), palette().color(QPalette::Base)));
        // The accent text is chosen against `ground`, the colour the eye really sees: the card's
        // base, 5% accent from the row, then 18% accent from the badge. If either tint changes
        // here or in buildSections(), the same figure has to change in `ground`.
        painter.setPen(m_active ? DS::accentTextOn(palette(), ground) : DS::primary(palette()));
        painter.drawText(rect(), Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
    bool m_active;
};

// "Active": white on an accent capsule.
class ActiveMarker : public QWidget
{
public:
    // The word is painted by hand, not held by a label, so the accessible name has to be set for
    // screen readers to find it.
    explicit ActiveMarker(QWidget *parent)
        : QWidget(parent)
        , m_text(L10n::text("Active"))
    {
        // Small print, but no smaller than any text.
        QFont font = DS::systemFont(DS::smallPrintPixels, QFont::Bold);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
        // Stored as the widget's font so that sizeHint() measures with the very font paintEvent()
        // draws with, letter spacing included.
        setFont(font);
        setAccessibleName(m_text);
        // With a fixed policy the layout gives the capsule exactly its size hint; otherwise a
        // taller row could stretch it.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        // The text is painted centred, so the extra 14 pixels become 7 at each end and the extra 4
        // become 2 above and below. A text 40 wide and 13 high gives a capsule of 54 by 17.
        return QSize(metrics.horizontalAdvance(m_text) + 12 + 2, metrics.height() + 4);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(DS::Shape::capsule().path(rect()), DS::accentFill(palette()));
        painter.setPen(Qt::white);
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
};

// The one place that forms a picker's object name, such as "space-<uuid>-3" for the third
// workspace. buildSections() sets it and picker() looks it up, and refresh() carries it over a
// rebuild to restore the focus. Both values go into one arg() call, so a percent sign in the first
// is not taken for a placeholder.
QString pickerName(const QString &uuid, qint64 ordinal)
{
    return QStringLiteral("space-%1-%2").arg(uuid, QString::number(ordinal));
}

} // namespace

// The two toggles are created without a parent and get one when switchRow() puts them into its
// row. The order of the body matters: refresh() at the end uses the note, the empty state and the
// sections' host and layout, so all of them must exist by then.
SpacesView::SpacesView(LayoutStore &store, DisplayManager &displayManager, Preferences &preferences,
    SpaceTracker &spaceTracker, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_displayManager(displayManager)
    , m_preferences(preferences)
    , m_spaceTracker(spaceTracker)
    , m_autoApply(new DSToggle)
    , m_hud(new DSToggle)
    , m_note(nullptr)
    , m_empty(nullptr)
{
    QVBoxLayout *cards = PaneCard::pageColumn(this);
    auto *switching = new PaneCard(Symbol::SquaresBelowRectangle, L10n::text("Layouts per Workspace"),
        L10n::text("Workspaces are matched by position (1, 2, 3…), so reordering them in your desktop's settings "
                   "can shift these bindings."));
    cards->addWidget(switching);

    switching->addRow(switchRow(m_autoApply, L10n::text("Switch layouts when the active workspace changes"),
        L10n::text("Off keeps your bindings stored but ignored at runtime — useful while you're configuring."), this));
    switching->addRow(switchRow(m_hud, L10n::text("Flash the layout name when workspaces change"),
        L10n::text("Turn off to make workspace switches silent. The layout still swaps; you just won't see the "
                   "overlay."),
        this));
    // The toggles write straight to the preferences. The page itself reacts to the preferences'
    // own change signals connected further down, so a change made elsewhere reaches it the same
    // way.
    connect(m_autoApply, &DSToggle::toggled, &m_preferences, &Preferences::setAutoApplySpaceBinding);
    connect(m_hud, &DSToggle::toggled, &m_preferences, &Preferences::setShowSpaceLayoutHUD);

    // Both this note and the empty state are built once and stay in the card; refresh() merely
    // shows or hides them.
    m_note = new Panel(
        8, [](const QPalette &p) { return DS::withOpacity(DS::orange(p), 0.08); }, this);
    auto *noteRow = new QHBoxLayout(m_note);
    noteRow->setContentsMargins(10, 10, 10, 10);
    noteRow->setSpacing(8);
    auto *triangle = new SymbolView(Symbol::ExclamationmarkTriangleFill, 14, DSLabel::Tone::Primary, m_note);
    noteRow->addWidget(triangle, 0, Qt::AlignTop);
    auto *noteText = new DSLabel(L10n::text("Your window manager isn't reporting any workspaces right now. Add a "
                                            "workspace in its settings and reopen this tab."),
        DS::caption(), DSLabel::Tone::Secondary, m_note);
    // Wrapping, together with the stretch of 1 in the row, lets the long sentence break over lines
    // instead of widening the page.
    noteText->setWrapping(true);
    noteRow->addWidget(noteText, 1);
    switching->addRow(m_note);
    // Replaces the Primary tone given above, since SymbolView prefers a valid fixed colour to its
    // tone.
    triangle->setColor(DS::orange(palette()));

    m_empty = new QWidget(this);
    auto *emptyColumn = new QVBoxLayout(m_empty);
    emptyColumn->setContentsMargins(0, 32, 0, 32);
    emptyColumn->setSpacing(8);
    emptyColumn->addWidget(
        new SymbolView(Symbol::RectangleOnRectangleSlash, 24, DSLabel::Tone::Tertiary, m_empty), 0, Qt::AlignHCenter);
    auto *emptyTitle = new DSLabel(L10n::text("No displays detected"), DS::headline(), DSLabel::Tone::Primary, m_empty);
    emptyTitle->setAlignment(Qt::AlignHCenter);
    emptyColumn->addWidget(emptyTitle);
    auto *emptyText = new DSLabel(L10n::text("Plug in a display and reopen this tab to configure workspace bindings."),
        DS::caption(), DSLabel::Tone::Secondary, m_empty);
    emptyText->setAlignment(Qt::AlignHCenter);
    emptyText->setWrapping(true);
    emptyColumn->addWidget(emptyText);
    switching->addRow(m_empty);

    // One card per display follows; the page grows with them in the settings' one scroll area.
    m_sectionsHost = new QWidget(this);
    m_sectionsLayout = new QVBoxLayout(m_sectionsHost);
    // The cards inside bring the page's spacing from PaneCard::pageColumn(), so the host adds no
    // margins of its own.
    m_sectionsLayout->setContentsMargins(0, 0, 0, 0);
    cards->addWidget(m_sectionsHost);
    // Takes up the height left over, so the cards stay together at the top of a tall window.
    cards->addStretch(1);

    // Each of these sources can alter what a row shows or how many rows there are. They share one
    // slot that reads everything afresh, so the order in which the signals arrive does not matter.
    connect(&m_store, &LayoutStore::layoutsChanged, this, &SpacesView::refresh);
    connect(&m_store, &LayoutStore::spaceBindingsChanged, this, &SpacesView::refresh);
    connect(&m_displayManager, &DisplayManager::screensChanged, this, &SpacesView::refresh);
    connect(&m_spaceTracker, &SpaceTracker::activeOrdinalsChanged, this, &SpacesView::refresh);
    connect(&m_spaceTracker, &SpaceTracker::spaceCountsChanged, this, &SpacesView::refresh);
    connect(&m_preferences, &Preferences::autoApplySpaceBindingChanged, this, &SpacesView::refresh);
    connect(&m_preferences, &Preferences::showSpaceLayoutHUDChanged, this, &SpacesView::refresh);
    // The first fill. No signal needs to have been sent for the page to show the present state.
    refresh();
}

// With 5 workspaces and no binding beyond them the result is 6, with 2 workspaces and a binding on
// ordinal 9 it is 9, and with none of either it is 4. With 40 workspaces pastEnd is 17, which the
// outer minimum cuts to 16. A binding on an ordinal above 16 gets no row.
qint64 SpacesView::rowCount(qint64 spaceCount, qint64 highestBoundOrdinal)
{
    // Clamped before adding, so the largest counts cannot overflow.
    const qint64 pastEnd = std::min(spaceCount, maxRows) + 1;
    return std::min(maxRows, std::max({qint64(4), pastEnd, highestBoundOrdinal}));
}

bool SpacesView::showsUnavailableNote() const
{
    // isVisibleTo() asks whether the note would show if this page were shown, so the answer holds
    // even while the page is hidden; isVisible() would be false then.
    return m_note->isVisibleTo(this);
}

bool SpacesView::showsEmptyState() const
{
    return m_empty->isVisibleTo(this);
}

// Gives null for a display that has no section. The pointer is good until the next refresh(),
// which replaces all sections, so it should be looked up again instead of kept.
QWidget *SpacesView::section(const QString &uuid) const
{
    return m_sections ? m_sections->findChild<QWidget *>(QStringLiteral("section-") + uuid) : nullptr;
}

// Null when the display has no section or the ordinal lies beyond its rows. As with section(), a
// rebuild puts a new picker in place of the one returned.
QComboBox *SpacesView::picker(const QString &uuid, qint64 ordinal) const
{
    return m_sections ? m_sections->findChild<QComboBox *>(pickerName(uuid, ordinal)) : nullptr;
}

void SpacesView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Asks the tracker for fresh data each time the page is shown; if its counts or active
    // ordinals change, its signals lead back to refresh(). This is what makes reopening the tab,
    // as the note advises, pick up new workspaces.
    m_spaceTracker.refresh();
}

// Safe to call as often as signals arrive, because it derives the whole state from the sources and
// keeps nothing of the old sections but the name of the focused widget.
void SpacesView::refresh()
{
    {
        // Without the blockers setChecked() would emit toggled and write the value back into the
        // preferences it was just read from.
        const QSignalBlocker autoBlock(m_autoApply);
        const QSignalBlocker hudBlock(m_hud);
        m_autoApply->setChecked(m_preferences.autoApplySpaceBinding());
        m_hud->setChecked(m_preferences.showSpaceLayoutHUD());
        // The overlay belongs to the automatic switch, so its toggle is greyed out while that is
        // off. Its checked state is still shown and its preference is left alone.
        m_hud->setEnabled(m_preferences.autoApplySpaceBinding());
    }
    m_note->setVisible(!m_spaceTracker.hasSnapshot());
    const bool noScreens = m_displayManager.screens().isEmpty();
    m_empty->setVisible(noScreens);

    // The picker that had the focus gets it back in the new sections; the old ones go later,
    // since the signal that got here may come from one of their pickers.
    QString focused;
    if (QWidget *old = m_sections) {
        // The focus is noted by object name, not by pointer, because the widget that holds it is
        // about to be replaced by another with the same name.
        if (QWidget *focus = QApplication::focusWidget(); focus && old->isAncestorOf(focus))
            focused = focus->objectName();
        // Taken out of the layout first, so the old sections claim no room beside the new ones
        // while they wait to be deleted.
        m_sectionsLayout->removeWidget(old);
        retireWidget(old);
    }
    m_sections = buildSections();
    m_sectionsLayout->addWidget(m_sections);
    // Shown now, not on the next turn of the event loop, so a focus handed back below lands.
    m_sections->show();
    // The named picker may not exist any more, for instance after its display was unplugged or the
    // row count shrank; then the focus is not handed on.
    if (!focused.isEmpty()) {
        if (auto *again = m_sections->findChild<QWidget *>(focused))
            again->setFocus(Qt::OtherFocusReason);
    }
}

// Makes a new widget holding one card per display and returns it to refresh(), which puts it into
// the layout. It reads the sources and changes none of them; the lambda connected to each picker
// does the writing later.
QWidget *SpacesView::buildSections()
{
    auto *list = new QWidget(m_sectionsHost);
    QVBoxLayout *column = PaneCard::pageColumn(list);
    const QList<Screen> &screens = m_displayManager.screens();
    const QList<Layout> &layouts = m_store.layouts();
    for (qsizetype idx = 0; idx < screens.size(); ++idx) {
        // A screen without a UUID has no key to store bindings under, so it gets no card. The
        // title still uses idx + 1, so if the second of three screens is skipped the others read
        // Display 1 and Display 3.
        const std::optional<QString> uuid = DisplayManager::displayUUID(screens.at(idx));
        if (!uuid)
            continue;
        const qint64 count = m_spaceTracker.spaceCount(*uuid);
        const std::optional<int> active = m_spaceTracker.activeOrdinal(*uuid);
        qint64 highest = 0;
        // Finds the highest bound ordinal on this display, 0 if it has none, so that a binding
        // beyond the present workspaces keeps a row in which it can be changed or removed.
        for (const SpaceBinding &binding : m_store.spaceBindings()) {
            if (binding.displayUUID == *uuid)
                highest = std::max(highest, binding.spaceOrdinal);
        }

        std::optional<QString> detected;
        // With no workspaces counted the subtitle is left out altogether instead of reading zero.
        if (count >= 1)
            detected = L10n::plural("%n workspace detected", "%n workspaces detected", count);
        const QString sectionTitle = L10n::text("Display %1 — %2").arg(QString::number(idx + 1), screens.at(idx).name);
        auto *section = new PaneCard(Symbol::Display, sectionTitle, detected, list);
        section->setObjectName(QStringLiteral("section-") + *uuid);
        // Each display's pickers read alike ("Layout for Workspace 1"); the section names them.
        DSGroupAccessible::mark(section, sectionTitle);

        auto *rowsBox = new QWidget(section);
        auto *rows = new QVBoxLayout(rowsBox);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(4);
        const qint64 n = rowCount(count, highest);
        for (qint64 ordinal = 1; ordinal <= n; ++ordinal) {
            // An empty optional makes every row inactive. Ordinals start at 1, as in the loop.
            const bool isActive = active && *active == ordinal;
            // With 2 workspaces detected the section has 4 rows, and rows 3 and 4 are past the
            // end. Bindings can be set there in advance.
            const bool isPastEnd = ordinal > count;
            auto *row = new Panel(
                7, [isActive](const QPalette &p) { return isActive ? DS::accent(p, 0.05) : QColor(); }, rowsBox);
            auto *rowLayout = new QHBoxLayout(row);
            rowLayout->setContentsMargins(8, 6, 8, 6);
            rowLayout->setSpacing(12);
            rowLayout->addWidget(new Badge(ordinal, isActive, row));
            const QString title = L10n::text("Workspace %1").arg(ordinal);
            QFont titleFont = DS::systemFont(13, QFont::Medium);
            rowLayout->addWidget(new DSLabel(title, titleFont, DSLabel::Tone::Primary, row));
            // The active marker is tested first, so a row that is both active and past the
            // reported count reads as active, not as missing.
            if (isActive) {
                rowLayout->addWidget(new ActiveMarker(row));
            } else if (isPastEnd) {
                rowLayout->addWidget(
                    new DSLabel(L10n::text("not created yet"), DS::caption2(), DSLabel::Tone::Secondary, row));
            }
            rowLayout->addStretch(1);
            rowLayout->addSpacing(8);

            auto *picker = new QComboBox(row);
            picker->setObjectName(pickerName(*uuid, ordinal));
            picker->setFixedWidth(220);
            picker->setAccessibleName(L10n::text("Layout for %1").arg(title));
            // A null QVariant marks the default entry; the activated handler below turns it into
            // "no binding".
            picker->addItem(L10n::text("Use display default"), QVariant());
            // The separator takes up index 1, so layouts start at index 2. That is why the entries
            // are matched by their data and not by the layout's position in the list.
            picker->insertSeparator(1);
            for (const Layout &layout : layouts)
                picker->addItem(layout.name, layout.id);
            picker->setEnabled(!layouts.isEmpty());
            // No binding selects entry 0, the display default. findData() gives -1 for a layout
            // that no longer exists, which leaves the picker blank instead of showing a choice
            // that was never made.
            const std::optional<SpaceBinding> binding = m_store.spaceBinding(*uuid, ordinal);
            // A binding to a layout that is gone matches no entry.
            picker->setCurrentIndex(binding ? picker->findData(binding->layoutID) : 0);
            const QString display = *uuid;
            // `activated` fires for a choice by the user and not for setCurrentIndex(), so filling
            // the picker writes nothing to the store. The UUID and ordinal are captured by value
            // because the loop's variables are gone when the handler runs, and the picker as
            // context ends the connection with it.
            connect(picker, &QComboBox::activated, this, [this, picker, display, ordinal](int index) {
                const QVariant data = picker->itemData(index);
                m_store.setSpaceBinding(
                    display, ordinal, data.isNull() ? std::nullopt : std::optional<QUuid>(data.toUuid()));
            });
            rowLayout->addWidget(picker);
            rows->addWidget(row);
        }
        section->addRow(rowsBox);
        column->addWidget(section);
    }
    return list;
}
