/*
 * Keeps the selected page and settings section, and maps each main page to its stored key, title
 * and symbol. The lookups all go through one constant table, while the navigation object holds
 * plain state and signals only real changes.
 */
#include "Settings/MainNavigation.h"

#include "Localization/L10n.h"

namespace {

struct MainInfo
{
    MainSection section;
    const char *raw;
    const char *title;
    const char *symbol;
};

// Rows must stand in the enum's order, because info() uses the enum value as the index: settings
// is 1 and reads the second row.
constexpr MainInfo mainTable[] = {
    {MainSection::layouts, "layouts", "Layouts", "rectangle.3.group"},
    {MainSection::settings, "settings", "Settings", "slider.horizontal.3"},
};

const MainInfo &info(MainSection section)
{
    return mainTable[static_cast<int>(section)];
}

} // namespace

namespace MainSections {

QList<MainSection> allCases()
{
    QList<MainSection> cases;
    for (const MainInfo &entry : mainTable)
        cases << entry.section;
    return cases;
}

QString rawValue(MainSection section)
{
    return QString::fromLatin1(info(section).raw);
}

std::optional<MainSection> fromRawValue(const QString &raw)
{
    for (const MainInfo &entry : mainTable) {
        if (raw == QLatin1String(entry.raw))
            return entry.section;
    }
    return std::nullopt;
}

QString title(MainSection section)
{
    return L10n::text(info(section).title);
}

QString symbol(MainSection section)
{
    return QString::fromLatin1(info(section).symbol);
}

} // namespace MainSections

MainNavigation::MainNavigation(QObject *parent)
    : QObject(parent)
{ }

void MainNavigation::setSection(MainSection section)
{
    if (m_section == section)
        return;
    // Stored before the signal, so a slot that calls section() already gets the new page.
    m_section = section;
    Q_EMIT sectionChanged();
}

void MainNavigation::setSettingsSection(SettingsSection section)
{
    if (m_settingsSection == section)
        return;
    m_settingsSection = section;
    Q_EMIT settingsSectionChanged();
}
