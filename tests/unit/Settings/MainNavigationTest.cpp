/*
 * Checks the navigation state and the tables behind the sidebar: the sections shown at the start,
 * when a change is signalled, how sections turn into raw text and back, and that each settings
 * section has a title, a symbol and a page. The loops run over allCases(), so they take in a new
 * section by themselves, while the fixed count and the list of titles have to be changed by hand.
 */
#include "Settings/MainNavigation.h"
#include "Settings/SettingsPages.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

TEST(MainNavigation, StartsOnLayoutsAndGeneralAndSignalsOnlyRealChanges)
{
    MainNavigation nav;
    EXPECT_EQ(nav.section(), MainSection::layouts);
    EXPECT_EQ(nav.settingsSection(), SettingsSection::general);

    QSignalSpy sectionSpy(&nav, &MainNavigation::sectionChanged);
    QSignalSpy settingsSpy(&nav, &MainNavigation::settingsSectionChanged);
    // Both calls set the value already held, so neither may signal.
    nav.setSection(MainSection::layouts);
    nav.setSettingsSection(SettingsSection::general);
    EXPECT_EQ(sectionSpy.count(), 0);
    EXPECT_EQ(settingsSpy.count(), 0);

    nav.setSection(MainSection::settings);
    nav.setSettingsSection(SettingsSection::diagnostics);
    // One signal each: changing one of the two sections does not signal the other.
    EXPECT_EQ(sectionSpy.count(), 1);
    EXPECT_EQ(settingsSpy.count(), 1);
    EXPECT_EQ(nav.section(), MainSection::settings);
    EXPECT_EQ(nav.settingsSection(), SettingsSection::diagnostics);
}

TEST(MainNavigation, RawValuesRoundTripAndNothingElseParses)
{
    for (MainSection section : MainSections::allCases())
        EXPECT_EQ(MainSections::fromRawValue(MainSections::rawValue(section)), section);
    for (SettingsSection section : SettingsSections::allCases())
        EXPECT_EQ(SettingsSections::fromRawValue(SettingsSections::rawValue(section)), section);
    EXPECT_EQ(SettingsSections::allCases().size(), 9);

    // Near misses: wrong case, a trailing space or dot, and "scenes", which is a title in lower
    // case and not a raw value.
    for (const char *raw : {"", "Layouts", "settings ", "scenes", "Sessions", "general.", "unknown"}) {
        EXPECT_FALSE(MainSections::fromRawValue(QString::fromLatin1(raw))) << raw;
        EXPECT_FALSE(SettingsSections::fromRawValue(QString::fromLatin1(raw))) << raw;
    }
}

TEST(MainNavigation, TitlesInSidebarOrder)
{
    QStringList titles;
    for (SettingsSection section : SettingsSections::allCases())
        titles << SettingsSections::title(section);
    EXPECT_EQ(titles,
        QStringList({"General", "Appearance", "Shortcuts", "Apps", "Profiles", "Workspaces", "Scenes", "Permissions",
            "Diagnostics"}));
    // The section titled "Scenes" has the raw value "sessions", so a raw value cannot be derived
    // from the title.
    EXPECT_EQ(SettingsSections::rawValue(SettingsSection::sessions), "sessions");
    EXPECT_EQ(MainSections::title(MainSection::layouts), "Layouts");
    EXPECT_EQ(MainSections::title(MainSection::settings), "Settings");
}

// Each section's row: a symbol of its own in the sidebar and a page to show.
TEST(SettingsSections, EachHasItsOwnSymbolAndAPage)
{
    std::set<Symbol> symbols;
    const QList<SettingsPage> &pages = SettingsPages::table();
    for (SettingsSection section : SettingsSections::allCases()) {
        SCOPED_TRACE(SettingsSections::rawValue(section).toStdString());
        // insert() gives false in second when the symbol is already in the set, so a symbol used
        // twice fails here.
        EXPECT_TRUE(symbols.insert(SettingsSections::symbol(section)).second);
        const auto page = std::find_if(
            pages.cbegin(), pages.cend(), [section](const SettingsPage &page) { return page.section == section; });
        // An assertion that stops the test, because the next line reads through the iterator.
        ASSERT_NE(page, pages.cend());
        EXPECT_TRUE(page->make);
    }
    // The loop found a page for each section, so equal sizes leave no room for a second page or
    // one without a section.
    EXPECT_EQ(pages.size(), SettingsSections::allCases().size());
}
