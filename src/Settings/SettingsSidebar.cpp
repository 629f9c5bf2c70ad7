/*
 * Builds the settings page's left column and keeps its rows in step with the section the
 * navigation names. A click on a section row writes to the navigation, and followSection,
 * connected to its change signal, then updates the rows. An edit of the search field goes through
 * queryEdited to rebuildResults, which makes the hit rows anew and picks which of three stacked
 * pages shows. A chosen hit is only announced through openRequested; whoever listens does the
 * navigating.
 */
#include "Settings/SettingsSidebar.h"

#include "Localization/L10n.h"
#include "Settings/DSLabel.h"
#include "Settings/DSSearchField.h"
#include "Settings/DesignSystem.h"
#include "Settings/SettingsPages.h"
#include "Settings/SettingsSidebarRow.h"

#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

constexpr int sidebarWidth = 230;

// Blank means only spaces and tabs; a line break counts as text.
bool isBlank(const QString &query)
{
    // An empty query never enters the loop and so counts as blank. The tab needs its own test
    // because Unicode files it under control characters, not space separators.
    for (const QChar c : query) {
        if (c != QLatin1Char('\t') && c.category() != QChar::Separator_Space)
            return false;
    }
    return true;
}

} // namespace

SettingsSidebar::SettingsSidebar(MainNavigation &nav, QWidget *parent)
    : QWidget(parent)
    , m_nav(nav)
{
    setObjectName(QStringLiteral("settingsSidebar"));
    setFixedWidth(sidebarWidth);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_search = new DSSearchField(L10n::text("Search"), L10n::text("Clear search"), this);
    auto *searchBox = new QVBoxLayout;
    searchBox->setContentsMargins(12, 16, 12, 10);
    searchBox->addWidget(m_search);
    column->addLayout(searchBox);

    // The order in which pages are added below fixes the indexes rebuildResults uses: 0 for the
    // sections, 1 for the hits, 2 for the no-matches text.
    m_lists = new QStackedWidget(this);
    column->addWidget(m_lists, 1);

    auto *sections = new QWidget(m_lists);
    auto *sectionList = new QVBoxLayout(sections);
    sectionList->setContentsMargins(0, 0, 0, 0);
    sectionList->setSpacing(4);
    for (SettingsSection section : SettingsSections::allCases()) {
        // Radio buttons are exclusive among siblings, so the shared parent `sections` ties these
        // rows together and keeps them apart from the hit rows.
        auto *row
            = new SettingsSidebarRow(SettingsSections::title(section), SettingsSections::symbol(section), sections);
        m_sectionRows.insert(section, row);
        sectionList->addWidget(row);
        connect(row, &QAbstractButton::clicked, this, [this, section] {
            // The flag must be up before the call, because followSection runs inside it, straight
            // from the change signal, and reads the flag there.
            m_clickingRow = true;
            m_nav.setSettingsSection(section);
            m_clickingRow = false;
            // A click on the current row leaves it current.
            m_sectionRows.value(m_nav.settingsSection())->setChecked(true);
        });
    }
    sectionList->addStretch(1);
    m_lists->addWidget(sections);

    m_resultsArea = new QScrollArea(m_lists);
    m_resultsArea->setWidgetResizable(true);
    m_resultsArea->setFrameShape(QFrame::NoFrame);
    m_resultsArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_resultsArea->viewport()->setAutoFillBackground(false);
    m_lists->addWidget(m_resultsArea);

    auto *none = new QWidget(m_lists);
    auto *noneColumn = new QVBoxLayout(none);
    noneColumn->setContentsMargins(22, 8, 22, 0);
    m_noMatches = new DSLabel(L10n::text("No matching settings"), DS::systemFont(13), DSLabel::Tone::Secondary, none);
    noneColumn->addWidget(m_noMatches);
    noneColumn->addStretch(1);
    m_lists->addWidget(none);

    connect(m_search, &DSSearchField::textChanged, this, &SettingsSidebar::queryEdited);
    connect(m_search, &DSSearchField::returnPressed, this, &SettingsSidebar::openFirstHit);
    connect(&m_nav, &MainNavigation::settingsSectionChanged, this, &SettingsSidebar::followSection);
    // m_shownSection is still empty, so this first call gets past the equality test and marks the
    // starting row.
    followSection();
}

bool SettingsSidebar::isSearching() const
{
    return !isBlank(m_search->text());
}

void SettingsSidebar::setBadge(SettingsSection section, const QString &badge)
{
    // The section must be one of SettingsSections::allCases(), as only those got a row; the map
    // yields null for others.
    m_sectionRows.value(section)->setBadge(badge);
}

void SettingsSidebar::followSection()
{
    const SettingsSection current = m_nav.settingsSection();
    // Returning early also protects a running fade: setActive would stop it and jump to the end.
    if (m_shownSection == current)
        return;
    m_shownSection = current;
    // Only the user's click on a row animates; routing from elsewhere shows the row at once.
    for (auto it = m_sectionRows.cbegin(); it != m_sectionRows.cend(); ++it)
        it.value()->setActive(it.key() == current, m_clickingRow);
}

void SettingsSidebar::queryEdited()
{
    // Cleared before the rebuild, since rebuildResults marks the row whose id equals this one.
    m_selectedResultID.clear();
    rebuildResults();
}

void SettingsSidebar::rebuildResults()
{
    // This return and the next leave the previous hit rows alive on their hidden page until a
    // query with hits replaces them.
    if (!isSearching()) {
        m_lists->setCurrentIndex(0);
        return;
    }
    const QList<SettingsSearchEntry> hits = SettingsSearch::results(m_search->text());
    if (hits.isEmpty()) {
        m_lists->setCurrentIndex(2);
        return;
    }
    // Replacing the list widget drops the old rows with it.
    delete m_resultsArea->takeWidget();
    // These pointers now refer to deleted rows, so they go before anything can read them.
    m_hitRows.clear();
    m_results = new QWidget;
    auto *list = new QVBoxLayout(m_results);
    list->setContentsMargins(0, 0, 0, 12);
    list->setSpacing(4);
    bool first = true;
    // Groups follow the order of the section list, and hits inside a group keep the order the
    // search gave. With A listed before B, hits from B, A, B come out as A's one, then B's two.
    for (SettingsSection section : SettingsSections::allCases()) {
        QList<SettingsSearchEntry> group;
        for (const SettingsSearchEntry &hit : hits) {
            if (hit.section == section)
                group << hit;
        }
        if (group.isEmpty())
            continue;
        auto *header = new DSLabel(
            SettingsSections::title(section), DS::systemFont(11, QFont::DemiBold), DSLabel::Tone::Secondary, m_results);
        header->setContentsMargins(22, first ? 2 : 10, 22, 0);
        list->addWidget(header);
        first = false;
        for (const SettingsSearchEntry &hit : group) {
            auto *row = new SettingsSidebarRow(hit.title, std::nullopt, m_results);
            // The object name carries the hit's id, by which the click handler below tells the
            // clicked row from the others.
            row->setObjectName(hit.id);
            row->setActive(hit.id == m_selectedResultID, false);
            m_hitRows << row;
            list->addWidget(row);
            // The lambda holds its own copy of `hit`, because the loop's reference ends with
            // `group` while the row lives on.
            connect(row, &QAbstractButton::clicked, this, [this, hit] {
                m_selectedResultID = hit.id;
                // The click checked the row; its fill follows like a section row's.
                for (SettingsSidebarRow *other : std::as_const(m_hitRows))
                    other->setActive(other->objectName() == hit.id, true);
                Q_EMIT openRequested(hit);
            });
        }
    }
    list->addStretch(1);
    m_resultsArea->setWidget(m_results);
    m_lists->setCurrentIndex(1);
}

void SettingsSidebar::openFirstHit()
{
    // Searches again because m_hitRows holds only rows, while the signal needs the whole entry.
    // Without a hit, Return does nothing.
    const QList<SettingsSearchEntry> hits = SettingsSearch::results(m_search->text());
    if (!hits.isEmpty())
        Q_EMIT openRequested(hits.first());
}

void SettingsSidebar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QPalette &p = palette();
    // The material has to go down first; the accent laid over it is faint, from 0.04 at the top to
    // 0 at the bottom.
    painter.fillRect(rect(), DS::regularMaterial(p));
    QLinearGradient tint(QPointF(0, 0), QPointF(0, height()));
    tint.setColorAt(0, DS::accent(p, 0.04));
    tint.setColorAt(1, DS::accent(p, 0));
    painter.fillRect(rect(), tint);
}
