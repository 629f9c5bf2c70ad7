/*
 * Drives the settings view the way a user does, by typing in the search field, clicking sidebar
 * rows and opening search entries, then reads back the current section, the sidebar's state, the
 * highlight and the scroll position. The fixture builds each view over its own stores, with a
 * simulated tiling backend and, by default, a page for the General section alone. Delays run on
 * the stores' scheduler, so a test moves time itself and can look one millisecond before a
 * deadline and again right on it. Animations are a process-wide switch: off before each test, on
 * again after it.
 */
#include "Settings/DSAnimation.h"
#include "Settings/DSCard.h"
#include "Settings/DSSearchField.h"
#include "Settings/SettingAnchor.h"
#include "Settings/SettingsSidebar.h"
#include "Settings/SettingsSidebarRow.h"
#include "Settings/SettingsView.h"
#include "support/SimulatedTiling.h"
#include "support/UiCheck.h"
#include "support/ViewStores.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// A tall General page: one marked row at the top and one far down, both in a card.
QWidget *tallGeneralPage()
{
    // Made without a parent, so the caller of the page factory has to take it over.
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    auto *card = new DSCard(12, page);
    auto *top = new QLabel(QStringLiteral("Launch at login"), card);
    // Without this the label keeps Qt's AutoText format, which guesses from the content whether a
    // text is markup.
    top->setTextFormat(Qt::PlainText);
    SettingAnchor::mark(*top, QStringLiteral("launchAtLogin"));
    card->contentLayout()->addWidget(top);
    auto *spacer = new QWidget(card);
    // Far taller than the 680 px view that make() sets up, so the page must scroll and the second
    // marked row starts out of sight.
    spacer->setFixedHeight(1500);
    card->contentLayout()->addWidget(spacer);
    auto *deep = new QLabel(QStringLiteral("Preview delay"), card);
    deep->setTextFormat(Qt::PlainText);
    SettingAnchor::mark(*deep, QStringLiteral("holdDelay"));
    card->contentLayout()->addWidget(deep);
    column->addWidget(card);
    return page;
}

// Looks an entry up by id and returns a copy. An unknown id records a failure without stopping the
// test, since gtest's fatal macros can't be used in a function that returns a value; the caller
// then goes on with a default entry.
SettingsSearchEntry entryWithId(const QString &id)
{
    for (const SettingsSearchEntry &entry : SettingsSearch::entries()) {
        if (entry.id == id)
            return entry;
    }
    ADD_FAILURE() << "no entry " << id.toStdString();
    return {};
}

class SettingsViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UiCheck::pinFont();
        // The scroll and highlight tests read values right after moving the simulated clock, which
        // leaves no real time for an animation to run.
        DSAnimation::setEnabled(false);
    }
    void TearDown() override { DSAnimation::setEnabled(true); }

    // Builds a view that is not shown yet; tests that need focus, visibility or a scroll range
    // call show() themselves. Sections missing from `pages` have no page, which
    // LeavingMidSequenceIsHarmless relies on. The tiling factory captures the fixture, so the view
    // must not outlive it.
    std::unique_ptr<SettingsView> make(QList<SettingsPage> pages
        = {{SettingsSection::general, [](SettingsView &) { return tallGeneralPage(); }}})
    {
        auto view = std::make_unique<SettingsView>(SettingsView::Inputs{s.preferences, s.permission, s.hotkeys, s.store,
            s.displays, s.sessions, s.spaceTracker, s.nav, s.scheduler, s.sim.windows(), {}, {},
            [this] {
                auto backend = std::make_unique<SimulatedTiling>();
                // Taken before the move below, which hands the backend over to NativeTiling.
                tiling = backend.get();
                // Both drags start off, and are set before refresh(), so the General row begins
                // without a badge. BadgesFollowTilingAndTrust turns one on to raise it.
                tiling->stored
                    = {{NativeTiling::Setting::edgeDrag, false}, {NativeTiling::Setting::topEdgeDrag, false}};
                auto made = std::make_unique<NativeTiling>(std::move(backend));
                made->refresh();
                return made;
            },
            pages});
        view->resize(1000, 680);
        return view;
    }

    // Sends real key events to the field. The keys add to the text already there, so typing "snap"
    // and then a blank leaves "snap " in the field; clear it first for a fresh query.
    void type(SettingsView &view, const QString &text)
    {
        QLineEdit *edit = view.sidebar()->searchField()->lineEdit();
        edit->setFocus();
        QTest::keyClicks(edit, text);
    }

    // Titles in the sidebar's order, so comparing the whole list checks the ranking as well as the
    // matches.
    static QStringList hitTitles(SettingsView &view)
    {
        QStringList titles;
        for (SettingsSidebarRow *row : view.sidebar()->hitRows())
            titles << row->text();
        return titles;
    }

    int scrollValue(SettingsView &view) { return view.scrollArea()->verticalScrollBar()->value(); }

    // Lives in the fixture while the views are locals of the test bodies, so a view is destroyed
    // before the stores it was built over.
    ViewStores s;
    // Not owned: it points into the backend of the view made last and dangles once that view is
    // gone.
    SimulatedTiling *tiling = nullptr;
};

} // namespace

TEST_F(SettingsViewTest, SearchingEditingReturnAndEscape)
{
    auto view = make();
    view->show();
    SettingsSidebar *sidebar = view->sidebar();

    type(*view, QStringLiteral("snap"));
    EXPECT_EQ(hitTitles(*view),
        QStringList({"Snap modifier", "Snap to screen edges", "Show zones while holding the snap key", "Animate snaps",
            "Snap Focused Window"}));
    EXPECT_FALSE(sidebar->sectionRow(SettingsSection::general)->isVisible());

    // Rows count from 0, so this is "Animate snaps". Clicking a hit both goes to its section and
    // makes it the active hit.
    QTest::mouseClick(sidebar->hitRows().at(3), Qt::LeftButton);
    EXPECT_EQ(sidebar->selectedResultID(), "animateSnaps");
    EXPECT_EQ(s.nav.settingsSection(), SettingsSection::appearance);
    EXPECT_TRUE(sidebar->hitRows().at(3)->isChecked());

    // Editing drops the active hit at once.
    type(*view, QStringLiteral(" "));
    // The query is now "snap " and still has at least four hits; the row stays and loses just its
    // active mark.
    EXPECT_TRUE(sidebar->selectedResultID().isEmpty());
    EXPECT_FALSE(sidebar->hitRows().at(3)->isChecked());

    // Return opens the first hit without making it the active one.
    QTest::keyClick(sidebar->searchField()->lineEdit(), Qt::Key_Return);
    // The first hit is "Snap modifier", which belongs to General, so the section moves back from
    // Appearance.
    EXPECT_EQ(s.nav.settingsSection(), SettingsSection::general);
    EXPECT_TRUE(sidebar->selectedResultID().isEmpty());

    QTest::keyClick(sidebar->searchField()->lineEdit(), Qt::Key_Escape);
    EXPECT_TRUE(sidebar->searchField()->text().isEmpty());
    EXPECT_TRUE(sidebar->sectionRow(SettingsSection::general)->isVisible());

    // Escape emptied the field, so the query is exactly "zzz".
    type(*view, QStringLiteral("zzz"));
    EXPECT_TRUE(sidebar->noMatchesLabel()->isVisible());
    EXPECT_EQ(sidebar->noMatchesLabel()->text(), "No matching settings");
    // Return with no hits does nothing.
    QTest::keyClick(sidebar->searchField()->lineEdit(), Qt::Key_Return);
    // General was already current from the earlier Return, so an unchanged section shows that this
    // one opened nothing.
    EXPECT_EQ(s.nav.settingsSection(), SettingsSection::general);
    // The clear button is the second way back to the section list, after Escape.
    QTest::mouseClick(sidebar->searchField()->clearButton(), Qt::LeftButton);
    EXPECT_TRUE(sidebar->sectionRow(SettingsSection::diagnostics)->isVisible());

    // Blanks alone keep the section list.
    type(*view, QStringLiteral(" \t "));
    EXPECT_TRUE(sidebar->sectionRow(SettingsSection::general)->isVisible());
}

TEST_F(SettingsViewTest, HitsSwitchAtOnceAndRowClicksAnimate)
{
    auto view = make();
    view->show();
    // SetUp turned animations off, and with them off a hit and a click would look alike here.
    // TearDown leaves them on, so there is nothing to restore.
    DSAnimation::setEnabled(true);
    SettingsSidebar *sidebar = view->sidebar();

    view->open(entryWithId(QStringLiteral("zoneGap")));
    EXPECT_EQ(s.nav.settingsSection(), SettingsSection::appearance);
    EXPECT_TRUE(sidebar->sectionRow(SettingsSection::appearance)->isChecked());
    // A hit moves the selection with no animation, while the row click below starts one.
    EXPECT_FALSE(sidebar->sectionRow(SettingsSection::appearance)->isSelectionAnimating());
    EXPECT_EQ(view->titleLabel()->text(), "Appearance");

    QTest::mouseClick(sidebar->sectionRow(SettingsSection::diagnostics), Qt::LeftButton);
    EXPECT_EQ(s.nav.settingsSection(), SettingsSection::diagnostics);
    // Read straight after the click, before the animation has had time to finish.
    EXPECT_TRUE(sidebar->sectionRow(SettingsSection::diagnostics)->isSelectionAnimating());
    EXPECT_FALSE(sidebar->sectionRow(SettingsSection::appearance)->isChecked());

    // A click on the current row keeps it current.
    QTest::mouseClick(sidebar->sectionRow(SettingsSection::diagnostics), Qt::LeftButton);
    // A plain checkable button would toggle off on the second click.
    EXPECT_TRUE(sidebar->sectionRow(SettingsSection::diagnostics)->isChecked());
}

TEST_F(SettingsViewTest, ShortcutHitsSeedTheShortcutsPage)
{
    auto view = make();
    // Attached after the view is built, so it counts changes made by the open() calls below and
    // none from construction.
    QSignalSpy seeds(view.get(), &SettingsView::shortcutsSeedChanged);
    // first() needs a non-empty list, so this query must keep matching at least one entry.
    const SettingsSearchEntry snapGrid = SettingsSearch::results(QStringLiteral("focused window")).first();

    view->open(snapGrid);
    EXPECT_EQ(s.nav.settingsSection(), SettingsSection::shortcuts);
    EXPECT_EQ(view->shortcutsSeed(), "Snap Focused Window");
    view->open(snapGrid);
    EXPECT_EQ(seeds.count(), 1) << "the same hit again leaves the page's filter alone";

    view->open(entryWithId(QStringLiteral("shortcuts")));
    // The entry for the section itself carries no filter: opening it clears the seed, and going
    // from a text to empty counts as the second change.
    EXPECT_TRUE(view->shortcutsSeed().isEmpty());
    EXPECT_EQ(seeds.count(), 2);
    // Hits of other sections keep the seed.
    view->open(snapGrid);
    view->open(entryWithId(QStringLiteral("theme")));
    EXPECT_EQ(view->shortcutsSeed(), "Snap Focused Window");
}

TEST_F(SettingsViewTest, FocusSequenceScrollsThenHighlightsForItsOwnTime)
{
    auto view = make();
    view->show();
    // Lets the layout run, as the scroll bar has no usable range until the page has its size.
    QApplication::processEvents();
    // With a range of 0 the bar could never move, and the scroll checks below would say nothing.
    ASSERT_GT(view->scrollArea()->verticalScrollBar()->maximum(), 0) << "the page scrolls";

    // Starts the sequence: after 80 ms the page scrolls and the row is highlighted, and 1600 ms
    // after that the highlight is cleared, 1680 ms from here in all.
    view->open(entryWithId(QStringLiteral("holdDelay")));
    s.scheduler.advance(79ms);
    EXPECT_FALSE(view->highlight());
    EXPECT_EQ(scrollValue(*view), 0);
    s.scheduler.advance(1ms);
    EXPECT_EQ(view->highlight(), "holdDelay");
    EXPECT_GT(scrollValue(*view), 0);
    // The label that tallGeneralPage() marked with this anchor; the card must highlight that very
    // widget.
    QWidget *row = SettingAnchor::find(*view->page(), QStringLiteral("holdDelay"));
    auto *card = view->page()->findChild<DSCard *>();
    EXPECT_EQ(card->highlightedRow(), row);
    // The row's rectangle in viewport coordinates, so contains() holds only if the whole row is in
    // view, not just an edge of it.
    const QRect shown(row->mapTo(view->scrollArea()->viewport(), QPoint()), row->size());
    EXPECT_TRUE(view->scrollArea()->viewport()->rect().contains(shown));

    // 80 + 1599 = 1679 ms: one millisecond before the highlight ends.
    s.scheduler.advance(1599ms);
    EXPECT_EQ(view->highlight(), "holdDelay");
    s.scheduler.advance(1ms);
    EXPECT_FALSE(view->highlight());
    EXPECT_EQ(card->highlightedRow(), nullptr);
}

TEST_F(SettingsViewTest, OverlappingRequests)
{
    auto view = make();
    view->show();
    QApplication::processEvents();
    const SettingsSearchEntry top = entryWithId(QStringLiteral("launchAtLogin"));
    const SettingsSearchEntry deep = entryWithId(QStringLiteral("holdDelay"));

    // Two anchors: only the later one stays, for its own 1.6 s.
    view->open(top);
    // Counted from the first open(), the second comes at 40 ms. The top row lights up at 80 and
    // the deep one replaces it at 120. At 1680 the first sequence ends but finds another anchor
    // highlighted and leaves it, and at 1720 the second clears its own.
    s.scheduler.advance(40ms);
    view->open(deep);
    s.scheduler.advance(40ms);
    EXPECT_EQ(view->highlight(), "launchAtLogin");
    s.scheduler.advance(40ms);
    EXPECT_EQ(view->highlight(), "holdDelay");
    s.scheduler.advance(1560ms);
    EXPECT_EQ(view->highlight(), "holdDelay") << "the first request clears only its own anchor";
    s.scheduler.advance(40ms);
    EXPECT_FALSE(view->highlight());

    // The same anchor twice: the first sequence clears at its own time.
    view->open(top);
    // Counted anew, the second open() comes at 500 ms and would clear at 2180. The first sequence
    // clears at 500 + 1180 = 1680, because the highlight is compared by anchor and both share one.
    s.scheduler.advance(500ms);
    view->open(top);
    s.scheduler.advance(1180ms);
    EXPECT_FALSE(view->highlight());
    s.scheduler.advance(500ms);
    // At 2180 ms the second sequence ends too and must cope with a highlight that is already gone.
    EXPECT_FALSE(view->highlight());

    // An anchor no control carries: no scroll, but the highlight is still set and cleared.
    view->scrollArea()->verticalScrollBar()->setValue(0);
    // A copy of a real entry with just the anchor changed, so the section it opens still exists
    // and the lookup of the row is what fails.
    SettingsSearchEntry nowhere = top;
    nowhere.anchor = QStringLiteral("nowhere");
    view->open(nowhere);
    s.scheduler.advance(80ms);
    // The highlight is an anchor's name, not a widget, so it can be set with no row to show it.
    EXPECT_EQ(view->highlight(), "nowhere");
    EXPECT_EQ(scrollValue(*view), 0);
    s.scheduler.advance(1600ms);
    EXPECT_FALSE(view->highlight());
}

TEST_F(SettingsViewTest, LeavingMidSequenceIsHarmless)
{
    auto view = make();
    view->show();
    view->open(entryWithId(QStringLiteral("holdDelay")));
    s.nav.setSettingsSection(SettingsSection::apps); // deletes the page
    // The fixture registers no page for Apps, so the pending sequence has nothing to search when
    // its time comes.
    EXPECT_EQ(view->page(), nullptr);
    s.scheduler.advance(100ms);
    // 100 ms is past the 80 ms mark: the callback ran without a page and still set the name.
    EXPECT_EQ(view->highlight(), "holdDelay");

    view->open(entryWithId(QStringLiteral("launchAtLogin")));
    // Destroys the view with its sequence still pending. The 2000 ms below pass both the 80 and
    // the 1680 ms marks, so callbacks left in the scheduler must not touch the dead view; the test
    // has no expectation beyond getting through.
    view.reset();
    s.scheduler.advance(2000ms);
}

TEST_F(SettingsViewTest, CtrlFFocusesTheSearchField)
{
    auto view = make();
    view->show();
    // Keyboard focus and shortcuts depend on the window being active, so the test waits for that
    // before sending keys.
    QApplication::setActiveWindow(view.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    // Puts the focus somewhere other than the field, so the final check proves that it moved.
    view->sidebar()->sectionRow(SettingsSection::apps)->setFocus();
    QTest::keyClick(view->sidebar()->sectionRow(SettingsSection::apps), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), view->sidebar()->searchField()->lineEdit());
}

TEST_F(SettingsViewTest, BadgesFollowTilingAndTrust)
{
    auto view = make();
    SettingsSidebar *sidebar = view->sidebar();
    EXPECT_EQ(sidebar->sectionRow(SettingsSection::general)->badge(), "");
    EXPECT_EQ(sidebar->sectionRow(SettingsSection::permissions)->badge(), "");

    // Changed through the view's own NativeTiling; the badge must follow at once, with no step of
    // the scheduler.
    view->nativeTiling().set(NativeTiling::Setting::edgeDrag, true);
    EXPECT_EQ(sidebar->sectionRow(SettingsSection::general)->badge(), "!");
    view->nativeTiling().set(NativeTiling::Setting::edgeDrag, false);
    EXPECT_EQ(sidebar->sectionRow(SettingsSection::general)->badge(), "");

    s.setTrusted(false);
    EXPECT_EQ(sidebar->sectionRow(SettingsSection::permissions)->badge(), "!");
    s.setTrusted(true);
    EXPECT_EQ(sidebar->sectionRow(SettingsSection::permissions)->badge(), "");
}

TEST_F(SettingsViewTest, NamedAndReachable)
{
    auto view = make();
    view->show();
    SettingsSidebar *sidebar = view->sidebar();
    for (SettingsSection section : SettingsSections::allCases()) {
        // Reads what a screen reader would get, not the widget's own properties. The radio button
        // role presents the sections as a choice of one.
        QAccessibleInterface *row = QAccessible::queryAccessibleInterface(sidebar->sectionRow(section));
        EXPECT_EQ(row->text(QAccessible::Name), SettingsSections::title(section));
        EXPECT_EQ(row->role(), QAccessible::RadioButton);
        EXPECT_EQ(row->state().checked, section == s.nav.settingsSection());
    }
    EXPECT_EQ(
        QAccessible::queryAccessibleInterface(sidebar->searchField()->lineEdit())->text(QAccessible::Name), "Search");
    type(*view, QStringLiteral("a"));
    EXPECT_EQ(sidebar->searchField()->clearButton()->accessibleName(), "Clear search");
    // Brings the section rows back, which the checks and the Tab walk below need.
    sidebar->searchField()->setText(QString());

    for (auto scheme : {Appearance::Scheme::Light, Appearance::Scheme::Dark}) {
        UiCheck::applyScheme(view.get(), scheme);
        EXPECT_EQ(UiCheck::allFaults(view.get()), QStringList());
    }
    // Every row is its own Tab stop, after the field.
    sidebar->searchField()->lineEdit()->setFocus(Qt::TabFocusReason);
    for (SettingsSection section : SettingsSections::allCases()) {
        // Each key goes to whatever holds the focus now, so the walk continues from the last stop,
        // and one wrong stop makes the later ones fail too.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), sidebar->sectionRow(section))
            << SettingsSections::title(section).toStdString();
    }
}

TEST_F(SettingsViewTest, Screenshots)
{
    {
        // A new view for each picture, so the search text of one can't show up in the next.
        auto view = make();
        UiCheck::screenshot(view.get(), QSize(1000, 680), QStringLiteral("settings-general"));
    }
    {
        auto view = make();
        // Set directly instead of typed: no key events, and so no focused field, are needed for a
        // picture.
        view->sidebar()->searchField()->setText(QStringLiteral("snap"));
        UiCheck::screenshot(view.get(), QSize(1000, 680), QStringLiteral("settings-search-snap"));
    }
    {
        auto view = make();
        view->sidebar()->searchField()->setText(QStringLiteral("qwerty"));
        UiCheck::screenshot(view.get(), QSize(1000, 680), QStringLiteral("settings-search-none"));
    }
}
