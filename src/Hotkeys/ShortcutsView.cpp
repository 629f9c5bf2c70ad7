/*
 * Builds the page's cards from the stores and keeps them current. The search field, the toggle and
 * the store signals all lead to rebuild(), which replaces the cards: allGroups() lists the
 * actions, filteredGroups() narrows them, makeCards() lays out the result and orderResetLast()
 * repairs the Tab order. Folding is the exception: toggleCollapse() saves the folded titles in the
 * user defaults and changes the card in place.
 */
#include "Hotkeys/ShortcutsView.h"

#include "Hotkeys/ShortcutGroupCard.h"
#include "Hotkeys/ShortcutGroupHeader.h"
#include "Hotkeys/ShortcutSearchBox.h"
#include "Localization/L10n.h"
#include "Models/JsonCodec.h"
#include "Persistence/LayoutStore.h"
#include "Persistence/SessionStore.h"
#include "Settings/PaneCard.h"
#include "Settings/DSLabel.h"
#include "Settings/RetireWidget.h"
#include "Settings/DSToggle.h"
#include "Settings/DesignSystem.h"
#include "Settings/SymbolView.h"
#include "Settings/UserDefaults.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// The icon of each group, chosen by what its actions do (not by its title, which is translated).
Symbol iconFor(HotkeyAction::Group group)
{
    using G = HotkeyAction::Group;
    static constexpr std::pair<G, Symbol> icons[] = {
        {G::moveToZone, Symbol::ArrowUpRightSquareFill},
        {G::throwToZoneOnDisplay, Symbol::RectangleSplit2x1Fill},
        {G::stepThroughZones, Symbol::ArrowLeftAndRightSquareFill},
        {G::expandWindow, Symbol::ArrowUpLeftAndArrowDownRightSquareFill},
        {G::shrinkWindow, Symbol::ArrowDownRightAndArrowUpLeftSquareFill},
        {G::window, Symbol::MacWindow},
        {G::displays, Symbol::Display2},
        {G::halvesAndFractions, Symbol::RectangleSplit3x1Fill},
        {G::layouts, Symbol::Rectangle3GroupFill},
        {G::switchToLayout, Symbol::RectangleOnRectangleAngled},
        {G::runScene, Symbol::PlayRectangleFill},
        {G::tools, Symbol::Sparkles},
    };
    for (const auto &[listed, icon] : icons) {
        if (listed == group)
            return icon;
    }
    return Symbol::Command;
}

QString lowered(const QString &text)
{
    return text.toLower();
}

} // namespace

// The search row, the list and the footer are laid out once; later rebuilds replace only what
// m_list holds. The closing rebuild() makes the first cards.
ShortcutsView::ShortcutsView(HotkeyBindings &bindings, LayoutStore &store, SessionStore &sessions,
    UserDefaults &defaults, const KeyboardLayout *keyboardLayout, const QString &seedQuery, QWidget *parent)
    : QWidget(parent)
    , m_bindings(bindings)
    , m_keyboardLayout(keyboardLayout)
    , m_store(store)
    , m_sessions(sessions)
    , m_defaults(defaults)
    , m_seed(seedQuery)
    , m_search(new QLineEdit)
    , m_clear(new QToolButton)
    , m_boundOnly(new DSToggle)
    , m_reset(new QPushButton(L10n::text("Reset to Defaults"), this))
    , m_list(nullptr)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    auto *searchBar = new QHBoxLayout;
    searchBar->setSpacing(12);
    m_search->setPlaceholderText(L10n::text("Search shortcuts…"));
    m_search->setAccessibleName(L10n::text("Search shortcuts…"));
    m_clear->setToolTip(L10n::text("Clear search"));
    m_clear->setAccessibleName(L10n::text("Clear search"));
    m_clear->setVisible(false);
    searchBar->addWidget(new ShortcutSearchBox(m_search, m_clear, this), 1);
    auto *boundLabel
        = new DSLabel(L10n::text("Bound only"), DS::systemFont(12, QFont::Medium), DSLabel::Tone::Primary, this);
    m_boundOnly->setParent(this);
    m_boundOnly->setAccessibleName(L10n::text("Bound only"));
    searchBar->addWidget(boundLabel);
    searchBar->addWidget(m_boundOnly);
    column->addLayout(searchBar);

    m_list = new QVBoxLayout;
    m_list->setSpacing(16);
    column->addLayout(m_list);

    auto *footer = new QHBoxLayout;
    footer->addStretch(1);
    m_reset->setAutoDefault(false);
    footer->addWidget(m_reset);
    column->addLayout(footer);
    column->addStretch(1);

    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_clear->setVisible(!text.isEmpty());
        rebuild();
    });
    connect(m_clear, &QToolButton::clicked, m_search, &QLineEdit::clear);
    connect(m_boundOnly, &DSToggle::toggled, this, &ShortcutsView::rebuild);
    connect(m_reset, &QPushButton::clicked, this, [this] {
        // The cards are not touched here: assignmentsChanged is the signal that leads to
        // rebuild().
        m_bindings.setAssignments(HotkeyAction::defaultBindings());
        m_bindings.persist();
    });
    connect(&m_bindings, &HotkeyBindings::assignmentsChanged, this, &ShortcutsView::rebuild);
    connect(&m_store, &LayoutStore::layoutsChanged, this, &ShortcutsView::rebuild);
    connect(&m_sessions, &SessionStore::sessionsChanged, this, &ShortcutsView::rebuild);
    rebuild();
}

// Actions are grouped by title, in the order each title first appears, and the first action of a
// group supplies its icon: titles A, B, A give A with two rows, then B with one. The layout and
// scene groups come last and are present even without rows, carrying a message instead.
QList<ShortcutsView::Group> ShortcutsView::allGroups(const QList<Layout> &layouts, const QList<WindowSession> &scenes)
{
    QList<Group> groups;
    // Holds positions, not pointers, because append() may move the groups in memory.
    QMap<QString, qsizetype> indexOfTitle;
    for (const HotkeyAction &action : HotkeyAction::allCases()) {
        const QString title = action.groupTitle();
        auto found = indexOfTitle.constFind(title);
        if (found == indexOfTitle.constEnd()) {
            found = indexOfTitle.insert(title, groups.size());
            groups.append(Group{title, iconFor(action.group()), {}, std::nullopt});
        }
        groups[*found].rows.append(Row{action.rawKey(), action.title(), action});
    }

    // The null id serves only to ask for the group's title; no row is made from it.
    Group layoutGroup{HotkeyAction::switchToLayout(QUuid()).groupTitle(), iconFor(HotkeyAction::Group::switchToLayout),
        {}, std::nullopt};
    for (const Layout &layout : layouts) {
        const HotkeyAction action = HotkeyAction::switchToLayout(layout.id);
        layoutGroup.rows.append(Row{action.rawKey(), layout.name, action});
    }
    if (layouts.isEmpty())
        layoutGroup.emptyMessage = L10n::text("Create a layout in the Layouts editor to bind a switch chord.");
    groups.append(layoutGroup);

    Group sceneGroup{
        HotkeyAction::runScene(QUuid()).groupTitle(), iconFor(HotkeyAction::Group::runScene), {}, std::nullopt};
    for (const WindowSession &scene : scenes) {
        const HotkeyAction action = HotkeyAction::runScene(scene.id);
        sceneGroup.rows.append(Row{action.rawKey(), scene.name, action});
    }
    if (scenes.isEmpty())
        sceneGroup.emptyMessage = L10n::text("Save a scene in Settings, Scenes to bind a shortcut to it.");
    groups.append(sceneGroup);
    return groups;
}

// A row stays if it is bound, where boundOnly demands that, and if the query occurs in its group's
// title, its label or its chord's text, ignoring case. A match in the title keeps the group's rows
// together, though boundOnly still drops the unbound ones.
QList<ShortcutsView::Group> ShortcutsView::filteredGroups(const QList<Group> &groups, const QString &searchQuery,
    bool boundOnly, const HotkeyBindings::Assignments &assignments, const KeyboardLayout *keyboardLayout)
{
    const QString q = lowered(searchQuery.trimmed());
    const bool filterActive = !q.isEmpty() || boundOnly;
    QList<Group> result;
    for (const Group &group : groups) {
        QList<Row> rows;
        const bool titleMatches = !q.isEmpty() && lowered(group.title).contains(q);
        for (const Row &row : group.rows) {
            const auto chord = assignments.find(row.action);
            const bool bound = chord != assignments.end();
            if (boundOnly && !bound)
                continue;
            // The chord is read only when bound is true; otherwise the iterator is end() and must
            // not be dereferenced.
            if (!q.isEmpty() && !titleMatches && !lowered(row.label).contains(q)
                && !(bound && lowered(chord->second.displayString(keyboardLayout)).contains(q)))
                continue;
            rows.append(row);
        }
        // A group left without rows is dropped, except one that had none to begin with, and that
        // one stays only while no filter is on, to show its message.
        if (!rows.isEmpty()) {
            Group kept = group;
            kept.rows = rows;
            result.append(kept);
        } else if (group.emptyMessage && !filterActive && group.rows.isEmpty()) {
            result.append(group);
        }
    }
    return result;
}

// Sorting gives one text for one set, whatever order the hash yields: Window and Displays are
// stored as Displays, a newline, Window. A title must not contain a newline, or collapsedGroups()
// would read it back as two.
QString ShortcutsView::collapsedRaw(const QSet<QString> &titles)
{
    QList<QString> sorted;
    for (const QString &title : titles)
        sorted.append(title.normalized(QString::NormalizationForm_C));
    // Code points, not UTF-16 units: the two orders differ above the Basic Multilingual Plane.
    std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) { return a.toUcs4() < b.toUcs4(); });
    return sorted.join(QLatin1Char('\n'));
}

// Empty pieces are skipped, so text without titles yields an empty set, not one holding an empty
// title.
QSet<QString> ShortcutsView::collapsedGroups(const QString &raw)
{
    QSet<QString> titles;
    for (const QString &piece : raw.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        titles.insert(piece);
    return titles;
}

// On a hidden page the seed is only kept, and showEvent() puts it in the field later. A seed equal
// to the last one is ignored, which leaves alone a query the user has typed since.
void ShortcutsView::setSeedQuery(const QString &seed)
{
    if (seed == m_seed)
        return;
    m_seed = seed;
    if (isVisible())
        m_search->setText(seed);
}

void ShortcutsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A chord another program held may be free by now; the page should show the truth.
    m_bindings.askAgainForHeldChords();
    // Spontaneous show events come from the window system, for instance when a minimised window
    // returns; the seed must not overwrite the user's query then.
    if (!event->spontaneous() && !m_seed.isEmpty())
        m_search->setText(m_seed);
}

// Must agree with filterActive in filteredGroups(): both trim the query, so blanks alone leave the
// stored folding in force.
bool ShortcutsView::isFilterActive() const
{
    return !m_search->text().trimmed().isEmpty() || m_boundOnly->isChecked();
}

void ShortcutsView::rebuild()
{
    // The cards come first, because the Tab chain can be repaired only once their controls have
    // joined it.
    makeCards();
    orderResetLast();
}

void ShortcutsView::orderResetLast()
{
    // Cards made later join the end of the window's Tab chain, the button made with the page
    // stays before them.
    QWidget *last = nullptr;
    // The focus chain is a ring through the whole window, so the walk ends on coming back to this
    // page, and isAncestorOf() passes over widgets outside it. The last match is the control the
    // button has to follow.
    for (QWidget *w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (w != m_reset && w->focusPolicy() & Qt::TabFocus && isAncestorOf(w))
            last = w;
    }
    if (last && last->nextInFocusChain() != m_reset)
        QWidget::setTabOrder(last, m_reset);
}

// Fills m_cards or sets m_empty, not both: the two are cleared first, and the empty case returns
// early.
void ShortcutsView::makeCards()
{
    // The card that had the focus gets it back; the old cards go later, since the change that
    // got here may come from one of their recorders.
    QString focusedCard, focusedControl;
    // Read once, before the first card goes, so that retiring one cannot change the answer for the
    // next.
    QWidget *focus = QApplication::focusWidget();
    const auto retire = [&](QWidget *widget) {
        if (focus && widget->isAncestorOf(focus)) {
            // Names are noted instead of pointers, because the widgets are on their way out; the
            // new card for the same group gets the same object name.
            focusedCard = widget->objectName();
            // The named control around the focus (a recorder's field has no name of its own).
            for (QWidget *w = focus; w && w != widget && focusedControl.isEmpty(); w = w->parentWidget())
                focusedControl = w->objectName();
        }
        m_list->removeWidget(widget);
        retireWidget(widget);
    };
    for (QWidget *card : std::as_const(m_cards))
        retire(card);
    m_cards.clear();
    if (m_empty) {
        retire(m_empty);
        m_empty = nullptr;
    }

    const QList<Group> groups = filteredGroups(allGroups(m_store.layouts(), m_sessions.sessions()), m_search->text(),
        m_boundOnly->isChecked(), m_bindings.assignments(), m_keyboardLayout);
    if (groups.isEmpty()) {
        auto *card = new PaneCard(this);
        auto *content = new QVBoxLayout;
        content->setContentsMargins(0, 12, 0, 12);
        content->setSpacing(6);
        content->addWidget(
            new SymbolView(Symbol::MagnifyingGlass, 22, DSLabel::Tone::Secondary, card), 0, Qt::AlignHCenter);
        const bool nothingBound = m_boundOnly->isChecked() && m_search->text().isEmpty();
        auto *message = new DSLabel(
            nothingBound ? L10n::text("No shortcuts are bound yet.") : L10n::text("No shortcuts match your search."),
            DS::systemFont(13), DSLabel::Tone::Secondary, card);
        message->setObjectName(QStringLiteral("emptyMessage"));
        message->setAlignment(Qt::AlignHCenter);
        content->addWidget(message);
        card->contentLayout()->setAlignment(Qt::AlignCenter);
        card->contentLayout()->addLayout(content);
        m_list->addWidget(card);
        m_empty = card;
        return;
    }

    const QSet<QString> collapsed = collapsedGroups(m_defaults.stringValue(collapsedGroupsKey).value_or(QString()));
    const bool filterActive = isFilterActive();
    for (const Group &group : groups) {
        // A filter opens the listed cards so that matches are in view; the stored folding is left
        // as it is.
        const bool expanded = filterActive || !collapsed.contains(group.title);
        auto *card = new ShortcutGroupCard(group, expanded, m_bindings, m_keyboardLayout, this);
        connect(
            card->header(), &QAbstractButton::clicked, this, [this, title = group.title] { toggleCollapse(title); });
        m_list->addWidget(card);
        m_cards.append(card);
        if (!focusedControl.isEmpty() && card->objectName() == focusedCard) {
            // A recorder is named after its row's key, so the same shortcut is found in the new
            // card. If its row is gone, the heading takes the focus and the keyboard user stays in
            // the group.
            QWidget *again = focusedControl.isEmpty() ? nullptr : card->findChild<QWidget *>(focusedControl);
            (again ? again : static_cast<QWidget *>(card->header()))->setFocus(Qt::OtherFocusReason);
        }
    }
}

void ShortcutsView::toggleCollapse(const QString &title)
{
    QSet<QString> collapsed = collapsedGroups(m_defaults.stringValue(collapsedGroupsKey).value_or(QString()));
    // remove() reports whether the title was there, so a folded title is taken out and an open one
    // is added.
    if (!collapsed.remove(title))
        collapsed.insert(title);
    // Saved ahead of the filter test, so a click during a search shows its effect at the next
    // rebuild without a filter.
    m_defaults.set(collapsedGroupsKey, collapsedRaw(collapsed));
    if (isFilterActive())
        return; // every listed card stays expanded while a filter is on
    // Changing the card in place lets the chevron turn; a rebuilt header would start at its final
    // angle.
    for (QWidget *widget : std::as_const(m_cards)) {
        auto *card = static_cast<ShortcutGroupCard *>(widget);
        if (card->title() == title)
            card->setExpanded(!collapsed.contains(title));
    }
}

QStringList ShortcutsView::shownGroups() const
{
    QStringList titles;
    // The cast holds because makeCards() puts nothing but group cards in m_cards; the card for an
    // empty page is kept in m_empty.
    for (QWidget *widget : m_cards)
        titles.append(static_cast<ShortcutGroupCard *>(widget)->title());
    return titles;
}

// -1 means the group is not listed, while 0 is a listed group that shows only its message.
qsizetype ShortcutsView::shownRowCount(const QString &groupTitle) const
{
    for (QWidget *widget : m_cards) {
        auto *card = static_cast<ShortcutGroupCard *>(widget);
        if (card->title() == groupTitle)
            return card->rowCount();
    }
    return -1;
}

// False stands for a folded group as well as for one that is not listed.
bool ShortcutsView::isExpanded(const QString &groupTitle) const
{
    for (QWidget *widget : m_cards) {
        auto *card = static_cast<ShortcutGroupCard *>(widget);
        if (card->title() == groupTitle)
            return card->isExpanded();
    }
    return false;
}

QString ShortcutsView::emptyMessage() const
{
    if (!m_empty)
        return {};
    auto *label = m_empty->findChild<QLabel *>(QStringLiteral("emptyMessage"));
    return label ? label->text() : QString();
}

QAbstractButton *ShortcutsView::header(const QString &groupTitle) const
{
    for (QWidget *widget : m_cards) {
        auto *card = static_cast<ShortcutGroupCard *>(widget);
        if (card->title() == groupTitle)
            return card->header();
    }
    return nullptr;
}
