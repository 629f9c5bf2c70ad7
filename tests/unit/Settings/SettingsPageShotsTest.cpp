/*
 * Shows the whole settings window over simulated stores and judges its pages largely by their
 * pixels: symbol size, contrast, leftover paint and the inset of cards. The fixture fills the
 * lists and builds one view per test; show() then sets scheme, section and size on that same view,
 * so what one step adds is still there in the next. grab() paints the widgets afresh, while
 * shown() reads what the screen holds, and the two are compared to find stale paint. Images are
 * converted to RGB32 before their pixels are read. Other tests check scrolling, keyboard focus and
 * accessible names.
 */
#include "Settings/CardList.h"
#include "Settings/DSAnimation.h"
#include "Settings/DesignSystem.h"
#include "Settings/PaneCard.h"
#include "Settings/ProfileRow.h"
#include "Settings/SettingsSidebar.h"
#include "Settings/SettingsSidebarRow.h"
#include "Settings/SettingsView.h"
#include "Settings/SpacesView.h"
#include "support/SimulatedTiling.h"
#include "support/UiCheck.h"
#include "support/ViewStores.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace {

// The size show() gives the window each time. A test that needs another size has to resize after
// calling show(), or the change is undone.
const QSize windowSize(1000, 700);

// Every settings page, in the program's style, with enough in its lists to scroll.
class SettingsPageShots : public ::testing::Test
{
protected:
    SettingsPageShots()
    {
        // With animations off, a grab after processing events shows a final state and not a frame
        // on the way to it.
        DSAnimation::setEnabled(false);
        // Six entries for each list: rules that alternate in their flag, profiles, and scenes
        // captured a minute apart from 9:00 to 9:05. The first scene has a long name, so a wide
        // text is laid out among short ones.
        for (int i = 0; i < 6; ++i) {
            s.store.upsert(AppRule{QUuid::createUuid(), QStringLiteral("org.example.app%1").arg(i),
                QStringLiteral("App %1").arg(i), i % 2 == 0, std::nullopt});
            s.store.addProfileCopyingActiveBindings(QStringLiteral("Profile %1").arg(i), false);
            s.sessions.upsert(WindowSession{QUuid::createUuid(),
                i == 0 ? QStringLiteral("Wednesday afternoon with the review windows") : QStringLiteral("Scene %1").arg(i),
                QDateTime(QDate(2026, 3, 1), QTime(9, i)), {}, false});
        }
        // The stores are handed over when they are already filled, so the pages start with their
        // lists in place. The tiling comes from a factory that wraps a simulated one, so no real
        // desktop is touched through it.
        view = std::make_unique<SettingsView>(SettingsView::Inputs{s.preferences, s.permission, s.hotkeys, s.store,
            s.displays, s.sessions, s.spaceTracker, s.nav, s.scheduler, s.sim.windows(), {}, {},
            [] { return std::make_unique<NativeTiling>(std::make_unique<SimulatedTiling>()); }, std::nullopt});
    }
    ~SettingsPageShots() override
    {
        // The view goes first, so that it is torn down while animations are still off; they are
        // then switched on again for tests that follow in the same process.
        view.reset();
        DSAnimation::setEnabled(true);
    }

    // Brings the shared view to one section in one scheme and waits until it is on screen. The
    // ASSERT leaves this helper only, so a caller carries on after a failed wait. The last
    // processEvents() lets the layout and painting that the change queued take place before
    // anything is measured.
    void show(SettingsSection section, Appearance::Scheme scheme)
    {
        UiCheck::applyScheme(view.get(), scheme);
        s.nav.setSettingsSection(section);
        view->resize(windowSize);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        QApplication::processEvents();
    }

    // What the window shows now, as painted, without painting it again.
    QImage shown() const
    {
        // Reads the screen's own pixels at the window's place. view->grab() would not do here, as
        // it paints everything anew and so could never contain a stale pixel.
        return view->windowHandle()->screen()->grabWindow(view->winId()).toImage().convertToFormat(
            QImage::Format_RGB32);
    }

    // The order of these three members matters: they are destroyed from the last to the first, so
    // the view goes before the stores it was built on, and the style outlasts both.
    const UiCheck::AppStyle style;
    ViewStores s;
    std::unique_ptr<SettingsView> view;
};

QString lookName(Appearance::Scheme scheme)
{
    return scheme == Appearance::Scheme::Dark ? QStringLiteral("dark") : QStringLiteral("light");
}

// The loops over all pages run through this list, so a section is covered by them only if it has
// an entry. The names end up in file names and failure messages. The first entry is also the
// reference the other sidebar symbols are measured against.
const QList<std::pair<SettingsSection, const char *>> sections{
    {SettingsSection::general, "general"},
    {SettingsSection::appearance, "appearance"},
    {SettingsSection::shortcuts, "shortcuts"},
    {SettingsSection::apps, "apps"},
    {SettingsSection::profiles, "profiles"},
    {SettingsSection::spaces, "workspaces"},
    {SettingsSection::sessions, "scenes"},
    {SettingsSection::permissions, "permissions"},
    {SettingsSection::diagnostics, "diagnostics"},
};

// What a row's symbol covers, read from the pixels of its tile: every pixel that stands out from
// the tile's own fill.
struct Ink
{
    QRect box; // in the row's coordinates; empty when nothing stands out
    // One is the contrast of a colour with itself, so it stays there when no pixel stands out.
    double strongest = 1; // the contrast of the most distinct pixel against the fill
};

// Takes one corner pixel as the fill, then walks the tile and grows a box around each pixel far
// enough from that fill. `tile` must be in the image's own coordinates and more than 6 pixels wide
// and high, because 3 are cut from each side.
Ink inkOf(const QImage &row, const QRect &tile)
{
    // Inside the rounded corners, so the row's background around the tile does not count.
    const QRect inner = tile.adjusted(3, 3, -3, -3);
    // The tile's corner, inside its rounding and clear of the symbol's margin.
    const QRgb fill = row.pixel(inner.topLeft());
    Ink ink;
    for (int y = inner.top(); y <= inner.bottom(); ++y) {
        for (int x = inner.left(); x <= inner.right(); ++x) {
            const QRgb c = row.pixel(x, y);
            // The sum of the three channel differences, from 0 to 765. A pixel 19 off in each
            // channel gives 57 and is skipped below; 20 off in each gives 60 and counts.
            const int distance = std::abs(qRed(c) - qRed(fill)) + std::abs(qGreen(c) - qGreen(fill))
                + std::abs(qBlue(c) - qBlue(fill));
            // Faint antialiasing at the symbol's edge is no part of its size.
            if (distance < 60)
                continue;
            // Uniting with a null rectangle gives the other one, so the first pixel found starts
            // the box and needs no special case.
            ink.box |= QRect(x, y, 1, 1);
            ink.strongest = std::max(ink.strongest, DS::contrast(QColor(c), QColor(fill)));
        }
    }
    return ink;
}

} // namespace

TEST_F(SettingsPageShots, SidebarSymbolsShareOneSizeAndColumnAndStandOutInBothLooks)
{
    for (Appearance::Scheme scheme : {Appearance::Scheme::Light, Appearance::Scheme::Dark}) {
        // Apps becomes the current row, so one of the measured symbols is drawn in the current
        // row's colours.
        show(SettingsSection::apps, scheme);
        struct Measured
        {
            QString title;
            Ink ink;
        };
        QList<Measured> measured;
        for (const auto &[section, name] : sections) {
            SettingsSidebarRow *row = view->sidebar()->sectionRow(section);
            ASSERT_NE(row, nullptr) << name;
            const QRect tile = row->iconTile();
            ASSERT_FALSE(tile.isEmpty()) << name;
            // Read from the window, so the sidebar's own background is under the row.
            const QImage image = view->grab(QRect(row->mapTo(view.get(), QPoint(0, 0)), row->size()))
                                     .toImage()
                                     .convertToFormat(QImage::Format_RGB32);
            // The grab starts at the row's top left corner, so the tile's rectangle fits the image
            // without being moved.
            measured.append({QString::fromLatin1(name), inkOf(image, tile)});
        }
        const std::string look = lookName(scheme).toStdString();
        // The General row sets the size and column that the others must meet within one pixel.
        const Measured &first = measured.first();
        for (const Measured &m : measured) {
            const std::string what = m.title.toStdString() + " in " + look;
            ASSERT_FALSE(m.ink.box.isEmpty()) << what << ": no symbol to be seen";
            // Clearly set off from its tile; the current row's accent symbol on its accent tile is
            // the closest pair.
            EXPECT_GE(m.ink.strongest, 2.0) << what;
            // The longer side is compared, since symbols differ in shape: one of 16×12 and one of
            // 11×16 both measure 16.
            EXPECT_NEAR(std::max(m.ink.box.width(), m.ink.box.height()),
                std::max(first.ink.box.width(), first.ink.box.height()), 1)
                << what << ": " << m.ink.box.width() << "×" << m.ink.box.height() << " beside "
                << first.title.toStdString() << "'s " << first.ink.box.width() << "×" << first.ink.box.height();
            // One column, the current row's (Apps) included.
            EXPECT_NEAR(m.ink.box.center().x(), first.ink.box.center().x(), 1) << what;
        }
    }
}

TEST_F(SettingsPageShots, EveryPageDrawsItsControlsInTheDesignSystemsLookInLightAndDark)
{
    // Saving an image does not create missing folders, so this has to come before the first save.
    QDir().mkpath(UiCheck::shotsFolder());
    for (Appearance::Scheme scheme : {Appearance::Scheme::Light, Appearance::Scheme::Dark}) {
        for (const auto &[section, name] : sections) {
            const QString shot = QStringLiteral("settings-page-%1-%2").arg(QLatin1String(name), lookName(scheme));
            show(section, scheme);
            // The same view has just shown another page, so this also checks that no scroll
            // position is carried over.
            EXPECT_EQ(view->scrollArea()->verticalScrollBar()->value(), 0) << shot.toStdString() << " opens at its top";
            const QStringList faults = UiCheck::defaultDrawnControls(view.get());
            EXPECT_TRUE(faults.isEmpty()) << shot.toStdString() << ":\n" << faults.join(u'\n').toStdString();
            // Saved whether or not faults were found, because the EXPECT before it lets the test
            // go on.
            EXPECT_TRUE(view->grab().save(UiCheck::shotsFolder() + u'/' + shot + QStringLiteral(".png")));
        }
    }
}

TEST_F(SettingsPageShots, EveryTextOnEveryPageReadsOnItsGroundInLightAndDark)
{
    for (Appearance::Scheme scheme : {Appearance::Scheme::Light, Appearance::Scheme::Dark}) {
        for (const auto &[section, name] : sections) {
            show(section, scheme);
            // Tall enough that the whole page shows at once, each text on its real ground.
            view->resize(windowSize.width(), std::max(windowSize.height(), view->page()->sizeHint().height() + 120));
            // The 120 leaves room for what the window puts around the page. A page that wants 900
            // gets a window 1020 high; one that wants 500 stays at 700. The new size has to be
            // laid out before the grab.
            QApplication::processEvents();
            const QImage shot = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const QString file = QStringLiteral("%1/contrast-%2-%3.png")
                                     .arg(UiCheck::shotsFolder(), QLatin1String(name), lookName(scheme));
            // Gets both the widgets, which tell where the texts are, and the image, which holds
            // the colours they were painted in.
            const QStringList faults = UiCheck::lowContrastTexts(view.get(), shot);
            // A picture is kept only for a page with faults, and the failure message names it.
            if (!faults.isEmpty())
                shot.save(file);
            EXPECT_TRUE(faults.isEmpty())
                << name << " in " << lookName(scheme).toStdString() << " (" << file.toStdString() << "):\n"
                << faults.join(u'\n').toStdString();
        }
    }
}

TEST_F(SettingsPageShots, ASectionOpensAtItsTopAfterAnotherWasScrolled)
{
    show(SettingsSection::appearance, Appearance::Scheme::Light);
    QScrollBar *bar = view->scrollArea()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the page should be longer than the window";
    bar->setValue(bar->maximum());
    // Changes the section alone. show() would also resize and show the window again, which is more
    // than a click in the sidebar does and could hide a scroll position left behind.
    s.nav.setSettingsSection(SettingsSection::general);
    QApplication::processEvents();
    EXPECT_EQ(bar->value(), 0);
}

TEST_F(SettingsPageShots, AShorterPageLeavesNothingOfTheLongerOneBelowIt)
{
    struct Switch
    {
        SettingsSection from, to;
    };
    // Each pair goes from a longer page to a shorter one, so the area below the new page's end was
    // painted by the old one and has to be cleared.
    const QList<Switch> switches{
        {SettingsSection::profiles, SettingsSection::permissions},
        {SettingsSection::spaces, SettingsSection::sessions},
        {SettingsSection::apps, SettingsSection::sessions},
        {SettingsSection::diagnostics, SettingsSection::permissions},
    };
    for (Appearance::Scheme scheme : {Appearance::Scheme::Light, Appearance::Scheme::Dark}) {
        for (const Switch &change : switches) {
            show(change.from, scheme);
            // Again not through show(), whose resizing could cause the full repaint that this test
            // must not depend on.
            s.nav.setSettingsSection(change.to);
            QApplication::processEvents();
            // A blinking text cursor is no stale pixel.
            if (QWidget *focused = view->focusWidget())
                focused->clearFocus();
            QApplication::processEvents();
            // The screen is read before view->grab() runs the widgets' painting, so the comparison
            // starts from what the change of section alone left there.
            const QImage painted = shown();
            const QImage fresh = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
            // An ASSERT, because the loops below use one pair of coordinates for both images and
            // would read outside the smaller one.
            ASSERT_EQ(painted.size(), fresh.size());
            int stale = 0;
            // Stays -1 while nothing differs. Rows are scanned from the top, so the first hit is
            // the topmost stale row, which hints at the part of the page that was left over.
            int firstRow = -1;
            for (int y = 0; y < fresh.height(); ++y) {
                for (int x = 0; x < fresh.width(); ++x) {
                    if (painted.pixel(x, y) != fresh.pixel(x, y)) {
                        ++stale;
                        if (firstRow < 0)
                            firstRow = y;
                    }
                }
            }
            if (stale) {
                // Both images are written, so what was on the screen can be laid beside what
                // should have been. The number in the name is the section changed to.
                painted.save(UiCheck::shotsFolder() + QStringLiteral("/stale-%1-%2.png").arg(int(change.to)).arg(lookName(scheme)));
                fresh.save(UiCheck::shotsFolder() + QStringLiteral("/fresh-%1-%2.png").arg(int(change.to)).arg(lookName(scheme)));
            }
            EXPECT_EQ(stale, 0) << int(change.from) << " → " << int(change.to) << " in " << lookName(scheme).toStdString()
                                << ": differing pixels from row " << firstRow;
        }
    }
}

TEST_F(SettingsPageShots, AListGrowsInThePagesOneScrollAreaAndShowsAnItemAddedWhileOpen)
{
    struct Case
    {
        SettingsSection section;
        std::function<void()> add;
        // Where the new card lands: the page is first scrolled away from there.
        bool landsAtTop = false;
    };
    // Each case adds one entry through the store and not through the page, so the list has to
    // notice the change by itself. The new scene is dated a day after the fixture's scenes, which
    // puts it first.
    const QList<Case> cases{
        {SettingsSection::apps,
            [&] {
                s.store.upsert(AppRule{QUuid::createUuid(), QStringLiteral("org.example.new"),
                    QStringLiteral("New App"), false, std::nullopt});
            }},
        {SettingsSection::profiles,
            [&] { s.store.addProfileCopyingActiveBindings(QStringLiteral("Newest"), false); }},
        {SettingsSection::sessions,
            [&] {
                // Scenes are listed newest capture first.
                s.sessions.upsert(WindowSession{QUuid::createUuid(), QStringLiteral("Newest"),
                    QDateTime(QDate(2026, 3, 2), QTime(8, 0)), {}, false});
            },
            true},
    };
    for (const Case &c : cases) {
        show(c.section, Appearance::Scheme::Light);
        // Lower than the usual 700, so that the lists are sure to run past the window; without
        // overflow nothing would need to scroll.
        view->resize(1000, 560);
        QApplication::processEvents();
        QScrollBar *bar = view->scrollArea()->verticalScrollBar();
        ASSERT_GT(bar->maximum(), 0) << int(c.section) << ": the page should be longer than the window";
        // Starts at the end away from where the card will land, so finding it in view later means
        // the page really scrolled.
        bar->setValue(c.landsAtTop ? bar->maximum() : 0);
        ASSERT_NE(view->page(), nullptr);
        EXPECT_TRUE(view->page()->findChildren<QScrollArea *>().isEmpty())
            << int(c.section) << ": the list scrolls inside the page";
        auto *list = view->page()->findChild<CardList *>();
        ASSERT_NE(list, nullptr) << int(c.section);
        // The cards there before the addition, direct children only, since the widgets inside a
        // card would be found as well.
        const QList<QWidget *> before = list->list()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        c.add();
        // A card joins the list shown, once control is back in the event loop.
        QApplication::processEvents();
        QWidget *added = nullptr;
        for (QWidget *card : list->list()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            // A new child that is still hidden is not taken for the card.
            if (!before.contains(card) && !card->isHidden())
                added = card;
        }
        ASSERT_NE(added, nullptr) << int(c.section);
        QWidget *viewport = view->scrollArea()->viewport();
        // The position is worked out again at each poll, as the card moves while the page scrolls.
        // The whole card has to fit in the viewport, not just an edge of it, within five seconds.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return viewport->rect().contains(QRect(added->mapTo(viewport, QPoint(0, 0)), added->size())); },
            5000))
            << int(c.section) << ": the page scrolls the new card into view";
    }
}

TEST_F(SettingsPageShots, SixteenWorkspacesGrowInThePagesOneScrollBarAndEveryTabStopHasAName)
{
    PlatformScreen screen;
    screen.name = QStringLiteral("DP-1");
    screen.frame = screen.visibleFrame = QRectF(0, 0, 1920, 1080);
    screen.primary = true;
    // The simulated system is changed first and the stores are then told or given time: refresh()
    // reads the new screen, and 10 ms on the scheduler lets work that waits on it run. This comes
    // before the page is shown, so it opens with sixteen workspaces.
    s.sim.setScreens({screen});
    s.displays.refresh();
    s.sim.setDesktopCount(16);
    s.scheduler.advance(std::chrono::milliseconds(10));
    ASSERT_EQ(s.displays.screens().size(), 1);

    show(SettingsSection::spaces, Appearance::Scheme::Light);
    view->resize(1100, 950);
    QApplication::processEvents();
    ASSERT_NE(view->page(), nullptr);
    // Asks for the base class, so a list view or a text box with its own scrolling would be found
    // too, not just a QScrollArea.
    EXPECT_TRUE(view->page()->findChildren<QAbstractScrollArea *>().isEmpty())
        << "the workspaces scroll in the settings page, not in a box of their own";
    // All sixteen rows are laid out in the page, which is as long as they need: the window's
    // one scroll bar reaches the last of them.
    const QString uuid = s.displays.screens().first().displayUUID.value_or(QString());
    auto *spaces = qobject_cast<SpacesView *>(view->page());
    ASSERT_NE(spaces, nullptr);
    // Workspaces are numbered from one here, so 16 is the last.
    QComboBox *last = spaces->picker(uuid, 16);
    ASSERT_NE(last, nullptr);
    QScrollArea *area = view->scrollArea();
    ASSERT_GT(area->verticalScrollBar()->maximum(), 0) << "sixteen rows are longer than the window";
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    QApplication::processEvents();
    QWidget *viewport = area->viewport();
    EXPECT_TRUE(viewport->rect().contains(QRect(last->mapTo(viewport, QPoint(0, 0)), last->size())))
        << "the last workspace's picker is in view at the end of the page";

    // Round the window by Tab from the Workspaces row of the sidebar: every stop is named.
    view->activateWindow();
    // QApplication::focusWidget() is null while no window of the program is active, which would
    // end the walk below at once.
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    QWidget *start = view->sidebar()->sectionRow(SettingsSection::spaces);
    start->setFocus(Qt::TabFocusReason);
    QStringList unnamed;
    // Widgets already visited. Tab goes round in a circle, so meeting one of them again means the
    // round is complete.
    QSet<QWidget *> reached;
    // The limit of 200 only guards against a walk that never closes; the normal end is the break
    // below.
    for (int press = 0; press < 200; ++press) {
        QWidget *focused = QApplication::focusWidget();
        if (!focused || reached.contains(focused))
            break;
        reached.insert(focused);
        // A stop without an accessible interface counts as unnamed, and so does one whose name is
        // only spaces.
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(focused);
        if (!iface || iface->text(QAccessible::Name).trimmed().isEmpty())
            unnamed << QStringLiteral("%1 \"%2\"").arg(QLatin1String(focused->metaObject()->className()),
                focused->objectName());
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    // The starting row is in the set too, so sixteen pickers and that row make at least 17. A walk
    // cut short would otherwise pass with no unnamed stop.
    EXPECT_GT(reached.size(), 16) << "the walk reaches the sixteen pickers";
    EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(u'\n').toStdString();
}

TEST_F(SettingsPageShots, EveryPagesCardsStartTheirContentAtOneInset)
{
    // Read from the pixels of each card the page puts in its column: the first column and the
    // first row whose pixels stand out from the card's own fill (a heading's icon tile, a rule, a
    // listed card's border, a status badge) lie one inset in from the card's edge.
    for (Appearance::Scheme scheme : {Appearance::Scheme::Light, Appearance::Scheme::Dark}) {
        for (const auto &[section, name] : sections) {
            show(section, scheme);
            ASSERT_NE(view->page(), nullptr) << name;
            QList<PaneCard *> cards;
            for (PaneCard *card : view->page()->findChildren<PaneCard *>()) {
                // Only the page's own cards, not cards inside cards.
                bool nested = false;
                // Climbs from the card to the page. Any DSCard on the way makes the card a nested
                // one, whose place depends on the outer card and not on the page.
                for (QWidget *w = card->parentWidget(); w && w != view->page(); w = w->parentWidget())
                    nested = nested || qobject_cast<DSCard *>(w);
                // Asks whether the card would show if the page did, so one scrolled out of the
                // window still counts and one the page hides does not.
                if (!nested && card->isVisibleTo(view->page()))
                    cards.append(card);
            }
            ASSERT_FALSE(cards.isEmpty()) << name << ": the page is made of the settings' cards";
            const std::string where = std::string(name) + " in " + lookName(scheme).toStdString();
            // No page is wider than the window leaves it: its column keeps its margins.
            EXPECT_LE(view->scrollArea()->widget()->width(), view->scrollArea()->viewport()->width()) << where;
            EXPECT_TRUE(view->page()->findChildren<QGroupBox *>().isEmpty()) << where;
            for (PaneCard *card : cards) {
                const QImage image = card->grab().toImage().convertToFormat(QImage::Format_RGB32);
                // The fill, below the top edge's middle.
                const QRgb fill = image.pixel(image.width() / 2, 6);
                // Differences in the three channels add up and must exceed 24: 8 in each is still
                // fill, 9, 8 and 8 is content. The bound is lower than the one for sidebar symbols
                // because rules and borders are fainter.
                const auto stands = [&](int x, int y) {
                    const QRgb c = image.pixel(x, y);
                    return std::abs(qRed(c) - qRed(fill)) + std::abs(qGreen(c) - qGreen(fill))
                        + std::abs(qBlue(c) - qBlue(fill))
                        > 24;
                };
                // Both start past the last pixel, so a card in which nothing stands out fails with
                // its own width and height instead of passing as zero.
                int left = image.width(), top = image.height();
                // Clear of the card's own border and of its rounded corners (16 px squares).
                const int corner = 16;
                for (int y = 4; y < image.height() - 4; ++y) {
                    for (int x = 4; x < image.width() - 4; ++x) {
                        // Only the squares where both coordinates are near an edge are left out.
                        // At (10, 10) a pixel is ignored, at (10, 100) it counts, so content too
                        // close to a straight edge is still caught.
                        const bool inCorner = (x < corner || x >= image.width() - corner)
                            && (y < corner || y >= image.height() - corner);
                        if (!inCorner && stands(x, y)) {
                            // The two minimums are kept apart and may come from different pixels:
                            // a rule can set the left one and an icon the top one.
                            left = std::min(left, x);
                            top = std::min(top, y);
                        }
                    }
                }
                // Exact equality, so a card fails when its content starts too far in as well as
                // when it starts too near the edge.
                EXPECT_EQ(left, PaneCard::inset) << where << ": content starts " << left << " px in from the left";
                EXPECT_EQ(top, PaneCard::inset) << where << ": content starts " << top << " px down from the top";
            }
        }
    }
}
