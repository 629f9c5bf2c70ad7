#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

// The main window's two pages, in switcher order.
enum class MainSection { layouts, settings };

// The settings page's sections, in sidebar order. Each has one row (key, title, symbol, page) in
// SettingsPages.cpp.
enum class SettingsSection {
    general,
    appearance,
    shortcuts,
    apps,
    profiles,
    spaces,
    sessions,
    permissions,
    diagnostics
};

namespace MainSections {
QList<MainSection> allCases();
QString rawValue(MainSection section);
// Exactly the raw values above; any other string gives none.
std::optional<MainSection> fromRawValue(const QString &raw);
// Looked up in the user's language at each call.
QString title(MainSection section);
// The switcher's symbol name.
QString symbol(MainSection section);
} // namespace MainSections

// Which page the main window shows and which section the settings page shows. One instance lives
// as long as the program and is shared by the main window, the menus and the tray, so it keeps
// the last page and section while the window is closed and opened again.
class MainNavigation : public QObject
{
    Q_OBJECT
public:
    explicit MainNavigation(QObject *parent = nullptr);

    MainSection section() const { return m_section; }
    SettingsSection settingsSection() const { return m_settingsSection; }

    // Assigning the value already held does nothing and signals nothing.
    void setSection(MainSection section);
    void setSettingsSection(SettingsSection section);

Q_SIGNALS:
    void sectionChanged();
    void settingsSectionChanged();

private:
    MainSection m_section = MainSection::layouts;
    SettingsSection m_settingsSection = SettingsSection::general;
};
