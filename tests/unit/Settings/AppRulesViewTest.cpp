/*
 * Exercises the view of per-application rules by clicking its own controls and then comparing the
 * rows on screen with the rules in the store. Screens, layouts and rules are put in place first
 * and a view is built on them, so its opening state has to come from stored data. Later clicks
 * must travel the other way, from a row into the store. An automatic placement is stored as an
 * optional display and a zero-based zone index, and much of what is checked concerns how that pair
 * is shown when the display or the zone does not exist.
 */
#include "Settings/AppPickerSheet.h"
#include "Settings/AppRuleRow.h"
#include "Settings/AppRulesView.h"
#include "Settings/DSToggle.h"
#include "support/SettingsPageFixture.h"
#include "support/Settle.h"
#include "support/TestText.h"
#include "support/UiCheck.h"

#include <QApplication>
#include <QLayout>
#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// Keeps the entries in picker order, so comparing the whole list also catches an extra, missing or
// misplaced entry.
QStringList items(const QComboBox *combo)
{
    QStringList result;
    for (int i = 0; i < combo->count(); ++i)
        result.append(combo->itemText(i));
    return result;
}

// The height at which a page shows everything down to `last` without scrolling.
int fullHeight(QWidget &page, QWidget *last, int width)
{
    // Far more height than needed, so no row is squeezed while it is measured. The page keeps this
    // size afterwards; the caller has to resize it to the returned height.
    page.resize(width, 4000);
    page.layout()->activate();
    // Activating the page's layout places only the items it manages itself. The nested layouts are
    // activated as well, so that `last` has its final place before it is measured.
    for (QWidget *w : page.findChildren<QWidget *>()) {
        if (w->layout())
            w->layout()->activate();
    }
    // For example, a last row 60 high whose top lies 240 down the page gives 300 here. With a
    // bottom margin of 20 the page is then at least 300 + 20 + 120 = 440 high.
    const int bottom = last->mapTo(&page, QPoint(0, last->height())).y();
    // What lies below the list (the footer) keeps its room; the list never scrolls on its own,
    // so the page is never shorter than all of it.
    return qMax(bottom + page.layout()->contentsMargins().bottom() + 120,
        qMax(page.layout()->totalHeightForWidth(width), page.layout()->totalMinimumSize().height()));
}

// Gives every test a main display, DP-1, and one layout of four zones. Tests that need a second
// display or other zones add them before they build their view.
class AppRulesViewTest : public SettingsPageFixture
{
protected:
    AppRulesViewTest()
    {
        addScreen(QStringLiteral("DP-1"), true);
        // Emptied first, so that Grid is the only layout and the main display's zones can be told
        // by their count of four.
        store->setLayouts({});
        // Each zone is a quarter of the width, starting at 0, 0.25, 0.5 and 0.75. Only the first
        // is given a name, so the zone picker has to produce both of its label forms.
        grid = layout(QStringLiteral("Grid"),
            {zone(0, 0.25, QStringLiteral("Main")), zone(0.25, 0.25), zone(0.5, 0.25, QString()), zone(0.75, 0.25)});
    }

    // Stores a rule that does not ignore the application, with automatic placement off unless a
    // target is passed. It goes through upsert, which merges rules for the same application, so it
    // cannot be used to set up duplicates.
    AppRule rule(const QString &appId, std::optional<AutoPlaceTarget> target = std::nullopt)
    {
        AppRule r{QUuid::createUuid(), appId, appId + QStringLiteral(" App"), false, target};
        store->upsert(r);
        return r;
    }

    Layout grid;
};

} // namespace

TEST_F(AppRulesViewTest, AddingTheFirstRuleReplacesTheEmptyState)
{
    // Two applications have windows, so the picker has a choice to offer and the test must select
    // the right one. The windows carry no application name, which is why the new rule is expected
    // to use the identifier as its name too.
    sim.addWindow({.pid = 41, .appId = QStringLiteral("org.example.Zed")});
    sim.addWindow({.pid = 42, .appId = QStringLiteral("org.example.Editor")});
    AppRulesView view(*store, *displays, sim.windows(), {});
    EXPECT_TRUE(view.showsEmptyState());
    EXPECT_TRUE(view.rows().isEmpty());

    view.addButton()->click();
    AppPickerSheet *picker = view.picker();
    ASSERT_TRUE(picker);
    settle();
    QList<QAbstractButton *> rows;
    // Rows are found by accessible name, and exactly one may match before it is clicked.
    for (QAbstractButton *button : picker->findChildren<QAbstractButton *>()) {
        if (button->accessibleName() == QStringLiteral("org.example.Zed"))
            rows.append(button);
    }
    ASSERT_EQ(rows.size(), 1);
    rows.first()->click();
    picker->addButton()->click();
    settle();

    EXPECT_FALSE(view.picker());
    EXPECT_FALSE(view.showsEmptyState());
    ASSERT_EQ(store->appRules().size(), 1);
    const AppRule &added = store->appRules().first();
    EXPECT_EQ(added.bundleID, QStringLiteral("org.example.Zed"));
    EXPECT_EQ(added.appName, QStringLiteral("org.example.Zed"));
    EXPECT_FALSE(added.ignore);
    EXPECT_FALSE(added.autoPlace);
    ASSERT_EQ(view.rows().size(), 1);
    EXPECT_FALSE(view.rows().first()->ignoreToggle()->isChecked());
    EXPECT_FALSE(view.rows().first()->autoPlaceToggle()->isChecked());
    // The view itself is never shown, so isVisible() would be false in any case. isVisibleTo()
    // tells whether the picker would appear along with the view.
    EXPECT_FALSE(view.rows().first()->displayPicker()->isVisibleTo(&view));
}

// Turning auto-place on always starts at the main display and the first zone; another display
// keeps the zone index.
TEST_F(AppRulesViewTest, AutoPlaceStartsAtTheMainDisplayAndFirstZone)
{
    addScreen(QStringLiteral("HDMI-1"));
    rule(QStringLiteral("org.example.Zed"));
    AppRulesView view(*store, *displays, sim.windows(), {});
    AppRuleRow *row = view.rows().first();

    row->autoPlaceToggle()->click();
    ASSERT_TRUE(store->appRules().first().autoPlace);
    EXPECT_EQ(*store->appRules().first().autoPlace, (AutoPlaceTarget{std::nullopt, 0}));
    row = view.rows().first();
    EXPECT_EQ(text(row->displayPicker()->currentText()), "Main display (current)");
    EXPECT_EQ(text(row->zonePicker()->currentText()), "1. Main");

    // Entry 0 stands for whichever display is the main one, 1 for DP-1 and 2 for HDMI-1, so this
    // choice stores uuidOf(1). Zone entries match the stored index directly.
    choose(row->displayPicker(), 2);
    choose(row->zonePicker(), 2);
    EXPECT_EQ(*store->appRules().first().autoPlace, (AutoPlaceTarget{uuidOf(1), 2}));
    // Naming DP-1 stores its identifier, although it is the main display at the moment. That
    // differs from entry 0, which stores no display.
    choose(row->displayPicker(), 1);
    EXPECT_EQ(*store->appRules().first().autoPlace, (AutoPlaceTarget{uuidOf(0), 2})) << "the index stays";

    // Switching off discards the target instead of hiding it, so switching on again gives the
    // defaults and not DP-1 with index 2.
    row->autoPlaceToggle()->click();
    EXPECT_FALSE(store->appRules().first().autoPlace);
    EXPECT_FALSE(row->displayPicker()->isVisibleTo(&view));
    row->autoPlaceToggle()->click();
    EXPECT_EQ(*store->appRules().first().autoPlace, (AutoPlaceTarget{std::nullopt, 0}));
    EXPECT_EQ(row->displayPicker()->currentIndex(), 0);
    EXPECT_EQ(row->zonePicker()->currentIndex(), 0);

    row->ignoreToggle()->click();
    EXPECT_TRUE(store->appRules().first().ignore);
    EXPECT_EQ(*store->appRules().first().autoPlace, (AutoPlaceTarget{std::nullopt, 0}));
}

TEST_F(AppRulesViewTest, WarningsFollowTheZonesOfTheTargetDisplay)
{
    // A stored index with the zones it is looked up in. The picker is disabled only when there is
    // nothing to choose from; a bad index leaves it usable so that another zone can be picked.
    struct Case
    {
        const char *what;
        QList<Zone> zones;
        qint64 index;
        const char *warning; // empty for none
        bool pickerEnabled;
    };
    // The warning counts from one: index 4 reads as Zone 5 and -1 as Zone 0. For the largest
    // qint64 the number shown is one more than the type can hold, so it must not be worked out in
    // qint64.
    const Case cases[] = {
        {"no zones", {}, 0, "Bind a layout to this display first.", false},
        {"index past the end", {zone(0, 0.3), zone(0.3, 0.3), zone(0.6, 0.4)}, 4,
            "Zone 5 doesn't exist in the active layout.", true},
        {"negative index", {zone(0, 1)}, -1, "Zone 0 doesn't exist in the active layout.", true},
        {"huge index", {zone(0, 1)}, std::numeric_limits<qint64>::max(),
            "Zone 9223372036854775808 doesn't exist in the active layout.", true},
        {"in range", {zone(0, 0.5), zone(0.5, 0.5)}, 1, "", true},
    };
    for (const Case &c : cases) {
        store->setLayouts({Layout{QUuid::createUuid(), QStringLiteral("Only"), c.zones, false}});
        // Drops the rule of the previous case, so the first row belongs to this one.
        store->setAppRules({});
        rule(QStringLiteral("org.example.Zed"), AutoPlaceTarget{std::nullopt, c.index});
        AppRulesView view(*store, *displays, sim.windows(), {});
        const AppRuleRow *row = view.rows().first();
        EXPECT_EQ(text(row->shownWarning()), c.warning) << c.what;
        EXPECT_EQ(row->zonePicker()->isEnabled(), c.pickerEnabled) << c.what;
        const bool inRange = c.index >= 0 && c.index < c.zones.size();
        if (c.zones.isEmpty()) {
            EXPECT_EQ(items(row->zonePicker()), QStringList{QStringLiteral("No zones available")});
        } else {
            // A combo box reports -1 when nothing is selected. The cast to int is reached only for
            // an index in range, so the huge one is never narrowed.
            EXPECT_EQ(row->zonePicker()->currentIndex(), inRange ? int(c.index) : -1) << c.what;
        }
    }
    // Without any layout there are no zones either.
    store->setLayouts({});
    EXPECT_TRUE(AppRuleRow::effectiveZones(std::nullopt, *store, *displays, sim.windows()).isEmpty());
}

TEST_F(AppRulesViewTest, PickersNameDisplaysByPositionAndZonesByNumber)
{
    addScreen(QString()); // no UUID: no entry, but it keeps its number
    addScreen(QStringLiteral("HDMI-2"));
    rule(QStringLiteral("org.example.Zed"), AutoPlaceTarget{std::nullopt, 0});
    AppRulesView view(*store, *displays, sim.windows(), {});
    const AppRuleRow *row = view.rows().first();
    // The display without an entry is number 2, so the list goes from Display 1 straight to
    // Display 3.
    EXPECT_EQ(items(row->displayPicker()),
        (QStringList{QStringLiteral("Main display (current)"), QString::fromUtf8("Display 1 — DP-1"),
            QString::fromUtf8("Display 3 — HDMI-2")}));
    EXPECT_EQ(items(row->zonePicker()),
        (QStringList{
            QStringLiteral("1. Main"), QStringLiteral("Zone 2"), QStringLiteral("Zone 3"), QStringLiteral("Zone 4")}));
}

// A display that is not connected: placement goes to the main screen, so do the zones and the
// warning shown for it; its stored value matches no entry of the display picker.
TEST_F(AppRulesViewTest, ADisconnectedDisplayShowsTheMainScreensZones)
{
    addScreen(QStringLiteral("HDMI-1"));
    // Two zones here against four on the main screen, so the count shows whose zones a row uses.
    const Layout small = layout(QStringLiteral("Halves"), {zone(0, 0.5), zone(0.5, 0.5)});
    store->bind(uuidOf(1), small.id);
    // Index 3 exists among the main screen's four zones but not in Halves, so the missing warning
    // also shows which layout was consulted.
    rule(QStringLiteral("org.example.Zed"), AutoPlaceTarget{QStringLiteral("GONE-DISPLAY"), 3});
    AppRulesView view(*store, *displays, sim.windows(), {});
    const AppRuleRow *row = view.rows().first();
    EXPECT_EQ(row->displayPicker()->currentIndex(), -1);
    EXPECT_EQ(row->zonePicker()->count(), 4) << "the main screen's layout";
    EXPECT_EQ(row->zonePicker()->currentIndex(), 3);
    EXPECT_TRUE(row->shownWarning().isEmpty());
    EXPECT_EQ(AppRuleRow::effectiveZones(uuidOf(1), *store, *displays, sim.windows()).size(), 2);
}

TEST_F(AppRulesViewTest, TrashRemovesOneRuleAndEditsStayWithTheirRule)
{
    // Two rules for one application (the store's own upsert would merge them).
    const AppRule first{QUuid::createUuid(), QStringLiteral("org.example.Zed"), QStringLiteral("Zed"), false, {}};
    const AppRule second{QUuid::createUuid(), QStringLiteral("org.example.Zed"), QStringLiteral("Zed"), false, {}};
    store->setAppRules({first, second});
    AppRulesView view(*store, *displays, sim.windows(), {});
    ASSERT_EQ(view.rows().size(), 2);

    // Both rules have the same application and name, so only the id can lead this edit to the
    // second one.
    view.rows().at(1)->ignoreToggle()->click();
    EXPECT_FALSE(store->appRules().at(0).ignore);
    EXPECT_TRUE(store->appRules().at(1).ignore);
    EXPECT_EQ(store->appRules().at(1).id, second.id);

    view.rows().at(0)->trashButton()->click();
    settle();
    ASSERT_EQ(store->appRules().size(), 1);
    EXPECT_EQ(store->appRules().first().id, second.id);
    EXPECT_EQ(view.rows().size(), 1);
    EXPECT_EQ(text(view.rows().first()->trashButton()->toolTip()), "Remove rule");
}

TEST_F(AppRulesViewTest, LooksRightAndShowsNamesAsWritten)
{
    const UiCheck::AppStyle style;
    addScreen(QStringLiteral("HDMI-1"));
    {
        AppRulesView empty(*store, *displays, sim.windows(), {});
        // Joined into one string, so a failure prints all the faults and not just their number.
        EXPECT_EQ(UiCheck::allFaults(&empty).join(u'\n').toStdString(), "");
        UiCheck::screenshot(&empty, QSize(700, 420), QStringLiteral("apps-empty"));
    }
    AppRule markup{QUuid::createUuid(), QStringLiteral("org.example.Markup"), QStringLiteral("<b>Bold</b> & Co"), true,
        std::nullopt};
    store->upsert(markup);
    rule(QStringLiteral("org.example.Zed"), AutoPlaceTarget{uuidOf(1), 0});
    // Index 6 lies past the four zones, so the picture includes a row with a warning, next to an
    // ignored rule and one placed on the second display.
    rule(QStringLiteral("org.example.Editor"), AutoPlaceTarget{std::nullopt, 6});
    AppRulesView view(*store, *displays, sim.windows(), {});
    view.resize(700, fullHeight(view, view.rows().last(), 700));
    EXPECT_EQ(UiCheck::allFaults(&view).join(u'\n').toStdString(), "");
    bool literal = false;
    // The label must hold the stored name character for character, neither escaped nor stripped of
    // its tags.
    for (const QLabel *label : view.findChildren<QLabel *>())
        literal = literal || label->text() == QStringLiteral("<b>Bold</b> & Co");
    EXPECT_TRUE(literal);
    UiCheck::screenshot(&view, QSize(700, fullHeight(view, view.rows().last(), 700)), QStringLiteral("apps-rules"));
}
