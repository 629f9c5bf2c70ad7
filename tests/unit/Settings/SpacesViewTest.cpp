/*
 * Checks the page that binds a layout to each workspace of each display: how many rows it offers,
 * which are marked, and what picking a layout does to the store. Tests change the simulated
 * desktops, the screens or the store, then read the page's pickers and labels. The page is built
 * on first use and kept, so later changes must reach it while it is showing. Desktop changes come
 * in through a tracker on the fixture's scheduler, which is why tests advance the clock after
 * them.
 */
#include "Display/SpaceTracker.h"
#include "Settings/DSToggle.h"
#include "Settings/DesignSystem.h"
#include "Settings/SpacesView.h"
#include "support/SettingsPageFixture.h"
#include "support/UiCheck.h"

#include <QApplication>
#include <QLayout>
#include <QComboBox>
#include <QFontInfo>
#include <QLabel>

namespace {

// Starts with one display and three workspaces, the state that the row counts in the tests build
// on.
class SpacesViewTest : public SettingsPageFixture
{
protected:
    SpacesViewTest()
    {
        addScreen(QStringLiteral("DP-1"), true);
        sim.setDesktopCount(3);
        // The tracker runs on this scheduler, so the new desktop count is given time to arrive
        // before a test starts.
        scheduler.advance(std::chrono::milliseconds(10));
    }

    // Built on the first call, so a test can prepare stores and screens beforehand. Later calls
    // return the same page, never a fresh one that would hide a missed update.
    SpacesView *page()
    {
        if (!m_page) {
            m_page = std::make_unique<SpacesView>(*store, *displays, preferences, tracker);
            m_page->show();
        }
        return m_page.get();
    }

    // The ordinals of one display's rows, and the ones with each marker.
    qint64 rows(const QString &uuid)
    {
        // Ordinals start at 1. The count stops at the first ordinal without a picker, so a gap in
        // the rows would show up as too small a number.
        qint64 n = 0;
        while (page()->picker(uuid, n + 1))
            ++n;
        return n;
    }

    // Declared before the page, which is built over it: members are destroyed in reverse order, so
    // the page goes first.
    SpaceTracker tracker{sim.desktops(), scheduler};
    std::unique_ptr<SpacesView> m_page;
};

} // namespace

TEST(SpacesView, RowCountsGrowWithWorkspacesAndBindingsUpTo16)
{
    struct Case
    {
        qint64 count, highestBound, rows;
    };
    // One row more than there are workspaces, or up to the highest bound ordinal if that is
    // larger, but at least 4 and at most 16. So 6 gives 7, 2 with a binding at 9 gives 9, and 20
    // gives 16. With the largest qint64, adding one before limiting the count would overflow.
    const Case cases[] = {
        {0, 0, 4},
        {3, 0, 4},
        {6, 0, 7},
        {2, 9, 9},
        {20, 0, 16},
        {2, qint64(1) << 40, 16},
        {std::numeric_limits<qint64>::max(), 0, 16},
        {15, 0, 16},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SpacesView::rowCount(c.count, c.highestBound), c.rows) << c.count << " " << c.highestBound;
}

TEST_F(SpacesViewTest, RowsMarkTheActiveWorkspaceAndThoseNotCreated)
{
    sim.switchDesktop(1);
    scheduler.advance(std::chrono::milliseconds(10));
    const QString uuid = uuidOf(0);
    const Layout bound = store->layouts().at(2);
    // Ordinal 9 lies beyond the three workspaces, so the list grows to nine rows to keep the
    // binding in reach.
    store->setSpaceBinding(uuid, 9, bound.id);
    EXPECT_EQ(rows(uuid), 9);
    EXPECT_EQ(page()->picker(uuid, 9)->currentText(), bound.name);
    EXPECT_EQ(page()->picker(uuid, 1)->currentIndex(), 0);
    QWidget *section = page()->section(uuid);
    const QStringList texts = labelTexts(section);
    EXPECT_TRUE(texts.contains(QString::fromUtf8("Display 1 — DP-1")));
    EXPECT_TRUE(texts.contains(QStringLiteral("3 workspaces detected")));
    // Nine rows less three workspaces.
    EXPECT_EQ(texts.count(QStringLiteral("not created yet")), 6);
    EXPECT_EQ(texts.count(QStringLiteral("Workspace 2")), 1);

    // A switch moves the marker.
    sim.setDesktopCount(6);
    sim.switchDesktop(4);
    scheduler.advance(std::chrono::milliseconds(10));
    // Six workspaces alone would give seven rows, so the binding at 9 still sets the length; nine
    // less six leaves three not created.
    EXPECT_EQ(rows(uuid), 9);
    EXPECT_EQ(labelTexts(page()->section(uuid)).count(QStringLiteral("not created yet")), 3);
}

// The active workspace's marker is small print: no smaller than any text, and its white words
// read on its accent capsule in both looks.
TEST_F(SpacesViewTest, TheActiveMarkerIsLegibleSmallPrintInBothLooks)
{
    const QString uuid = uuidOf(0);
    ASSERT_GT(rows(uuid), 0);
    QWidget *marker = nullptr;
    // Finds the marker by its accessible name; hidden widgets with that name don't count.
    for (QWidget *w : page()->section(uuid)->findChildren<QWidget *>()) {
        if (w->accessibleName() == QStringLiteral("Active") && w->isVisibleTo(page()))
            marker = w;
    }
    ASSERT_TRUE(marker);
    EXPECT_GE(QFontInfo(marker->font()).pixelSize(), DS::smallPrintPixels);
    for (Appearance::Scheme scheme : {Appearance::Scheme::Light, Appearance::Scheme::Dark}) {
        UiCheck::applyScheme(page(), scheme);
        page()->resize(700, 900);
        // Applies the new look and size before the marker's place is mapped and the page grabbed,
        // so that both belong to the same layout.
        QApplication::processEvents();
        const QImage shot = page()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The words, clear of the capsule's round ends.
        const QRect place = QRect(marker->mapTo(page(), QPoint(0, 0)), marker->size())
                                .adjusted(marker->height() / 2, 2, -marker->height() / 2, -2);
        // For a marker 20 px high, `place` has lost 10 px at each side and 2 px above and below.
        const UiCheck::TextReading reading = UiCheck::readText(shot, place);
        EXPECT_GE(reading.ratio, DS::textContrast)
            << (scheme == Appearance::Scheme::Dark ? "dark" : "light") << ": " << reading.ink.name().toStdString()
            << " on " << reading.ground.name().toStdString();
    }
}

TEST_F(SpacesViewTest, PicksAddChangeAndRemoveBindings)
{
    const QString uuid = uuidOf(0);
    const QList<Layout> layouts = store->layouts();
    choose(page()->picker(uuid, 2), 2 + 1); // "Use display default", separator, layouts
    ASSERT_EQ(store->spaceBindings().size(), 1);
    // Remembered to tell a changed binding from one that was removed and added again.
    const QUuid id = store->spaceBindings().first().id;
    // Index 3 less the two fixed entries is layout 1.
    EXPECT_EQ(store->spaceBindings().first().layoutID, layouts.at(1).id);
    EXPECT_EQ(store->spaceBindings().first().spaceOrdinal, 2);

    choose(page()->picker(uuid, 2), 2 + 3);
    ASSERT_EQ(store->spaceBindings().size(), 1);
    EXPECT_EQ(store->spaceBindings().first().id, id) << "the binding keeps its id";
    EXPECT_EQ(store->spaceBindings().first().layoutID, layouts.at(3).id);

    // The default is stored as no binding at all.
    choose(page()->picker(uuid, 2), 0);
    EXPECT_TRUE(store->spaceBindings().isEmpty());
}

TEST_F(SpacesViewTest, SwitchesNoteEmptyStateAndDisabledPickers)
{
    EXPECT_TRUE(page()->autoApplyToggle()->isChecked());
    EXPECT_TRUE(page()->hudToggle()->isEnabled());
    page()->autoApplyToggle()->click();
    EXPECT_FALSE(preferences.autoApplySpaceBinding());
    EXPECT_FALSE(page()->hudToggle()->isEnabled());
    // Turning the first switch off only disables this one; its value stays, ready for when it is
    // enabled again.
    EXPECT_TRUE(page()->hudToggle()->isChecked());
    EXPECT_TRUE(preferences.showSpaceLayoutHUD());
    page()->autoApplyToggle()->click();
    EXPECT_TRUE(page()->hudToggle()->isEnabled());

    EXPECT_FALSE(page()->showsUnavailableNote());
    sim.stopWindowManager();
    // Asks the tracker to look again now instead of advancing the clock.
    tracker.refresh();
    EXPECT_TRUE(page()->showsUnavailableNote());

    // Without layouts there is nothing to pick, though the row itself stays.
    store->setLayouts({});
    EXPECT_FALSE(page()->picker(uuidOf(0), 1)->isEnabled());

    clearScreens();
    EXPECT_TRUE(page()->showsEmptyState());
}

TEST_F(SpacesViewTest, EveryDisplayReadsTheOneWorkspaceListButKeepsItsOwnBindings)
{
    addScreen(QString()); // no UUID: no section, but display 3 keeps its number
    addScreen(QStringLiteral("HDMI-1"));
    // Indexes count every screen, including the one without a UUID at 1, so the third display is
    // 2.
    const QString first = uuidOf(0), third = uuidOf(2);
    store->setSpaceBinding(third, 1, store->layouts().at(1).id);
    // Three workspaces give four rows on both displays; a binding at ordinal 1 adds none.
    EXPECT_EQ(rows(first), 4);
    EXPECT_EQ(rows(third), 4);
    EXPECT_TRUE(labelTexts(page()->section(third)).contains(QString::fromUtf8("Display 3 — HDMI-1")));
    EXPECT_TRUE(labelTexts(page()->section(third)).contains(QStringLiteral("3 workspaces detected")));
    EXPECT_EQ(page()->picker(third, 1)->currentIndex(), 2 + 1);
    EXPECT_EQ(page()->picker(first, 1)->currentIndex(), 0);

    // Joined into one string so that a failure prints the faults themselves.
    EXPECT_EQ(UiCheck::allFaults(page()).join(u'\n').toStdString(), "");
    UiCheck::screenshot(page(), QSize(700, 900), QStringLiteral("spaces"));
}
