#pragma once

#include "Settings/MainNavigation.h"
#include "Settings/SettingsSearch.h"

#include <QMap>
#include <QWidget>

class DSSearchField;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class SettingsSidebarRow;

// The settings page's left column: the search field and, below it, the sections or, while the
// field holds more than blanks, the hits of the settings search grouped by section.
class SettingsSidebar : public QWidget
{
    Q_OBJECT
public:
    explicit SettingsSidebar(MainNavigation &nav, QWidget *parent = nullptr);

    DSSearchField *searchField() const { return m_search; }
    SettingsSidebarRow *sectionRow(SettingsSection section) const { return m_sectionRows.value(section); }
    // The hit rows in list order, and the hit each stands for.
    QList<SettingsSidebarRow *> hitRows() const { return m_hitRows; }
    QLabel *noMatchesLabel() const { return m_noMatches; }
    // The hit the user last clicked; none after any edit of the query.
    const QString &selectedResultID() const { return m_selectedResultID; }
    bool isSearching() const;

    void setBadge(SettingsSection section, const QString &badge);

Q_SIGNALS:
    // A hit was chosen (clicked, or the first one by Return).
    void openRequested(const SettingsSearchEntry &entry);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void queryEdited();
    void rebuildResults();
    void openFirstHit();
    void followSection();

    MainNavigation &m_nav;
    DSSearchField *m_search = nullptr;
    QStackedWidget *m_lists = nullptr;
    QMap<SettingsSection, SettingsSidebarRow *> m_sectionRows;
    QScrollArea *m_resultsArea = nullptr;
    QWidget *m_results = nullptr;
    QList<SettingsSidebarRow *> m_hitRows;
    QLabel *m_noMatches = nullptr;
    QString m_selectedResultID;
    std::optional<SettingsSection> m_shownSection;
    bool m_clickingRow = false;
};
