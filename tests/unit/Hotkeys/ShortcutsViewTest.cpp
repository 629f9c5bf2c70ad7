/*
 * Checks the settings page that lists the shortcuts, both through its static functions, which
 * build and filter the groups as plain data, and through the live widget. The fixture begins with
 * no assignments and no layouts, and creates the page on first use, so a test can prepare the
 * bindings and the store beforehand. Changes to the bindings afterwards reach the page through the
 * shared bindings object, and changes made on the page are read back from the bindings or from the
 * stored defaults. Cards are rebuilt by the event loop while the page shows, so tests that inspect
 * child widgets process events first.
 */
#include "Hotkeys/HotkeyBindings.h"
#include "Hotkeys/HotkeyRecorder.h"
#include "Hotkeys/ShortcutsView.h"
#include "Settings/DSToggle.h"
#include "support/SettingsPageFixture.h"
#include "support/StringTables.h"
#include "support/TestText.h"
#include "support/UiCheck.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <limits>

namespace {

class ShortcutsViewTest : public SettingsPageFixture
{
protected:
    ShortcutsViewTest()
    {
        // Clears the built-in chords and layouts so that row counts and filter results depend only
        // on what a test adds.
        bindings.setAssignments({});
        store->setLayouts({});
    }

    // Creates and shows the page on the first call and returns the same one later. The seed
    // therefore counts only in the first call; a later one ignores it.
    ShortcutsView *page(const QString &seed = {})
    {
        if (!m_page) {
            m_page = std::make_unique<ShortcutsView>(bindings, *store, *sessions, defaults, nullptr, seed);
            m_page->show();
        }
        return m_page.get();
    }

    // Adds one chord to a copy of the current assignments and sets them all again, keeping earlier
    // ones. The key is the same for every action, so the tests tell chords apart by their
    // modifiers.
    void bind(const HotkeyAction &action, std::uint32_t modifiers)
    {
        HotkeyBindings::Assignments assignments = bindings.assignments();
        assignments[action] = Hotkey(0x00 /* A */, modifiers);
        bindings.setAssignments(assignments);
    }

    // Declared before the page because members are destroyed in reverse order: the page works with
    // this object and has to go first.
    HotkeyBindings bindings{defaults};
    std::unique_ptr<ShortcutsView> m_page;
};

} // namespace

TEST_F(ShortcutsViewTest, GroupsInOrderWithTheirRowsLayoutsAndScenes)
{
    // The groups are built without any layouts or scenes here, so the last two, at index 12 and
    // 13, have no rows and carry a message instead.
    const QList<ShortcutsView::Group> empty = ShortcutsView::allGroups({}, {});
    struct Expected
    {
        const char *title;
        qsizetype rows;
        Symbol icon;
    };
    const Expected expected[] = {
        {"Move to Zone", 9, Symbol::ArrowUpRightSquareFill},
        {"Move to Zone on Display 1", 9, Symbol::RectangleSplit2x1Fill},
        {"Move to Zone on Display 2", 9, Symbol::RectangleSplit2x1Fill},
        {"Move to Zone on Display 3", 9, Symbol::RectangleSplit2x1Fill},
        {"Step Through Zones", 4, Symbol::ArrowLeftAndRightSquareFill},
        {"Expand Window", 4, Symbol::ArrowUpLeftAndArrowDownRightSquareFill},
        {"Shrink Window", 4, Symbol::ArrowDownRightAndArrowUpLeftSquareFill},
        {"Window", 10, Symbol::MacWindow},
        {"Displays", 2, Symbol::Display2},
        {"Layouts", 2, Symbol::Rectangle3GroupFill},
        {"Halves & Fractions", 7, Symbol::RectangleSplit3x1Fill},
        {"Tools", 2, Symbol::Sparkles},
        {"Switch to Layout", 0, Symbol::RectangleOnRectangleAngled},
        {"Run Scene", 0, Symbol::PlayRectangleFill},
    };
    // Fatal, because the loop indexes both lists by the same number.
    ASSERT_EQ(empty.size(), qsizetype(std::size(expected)));
    for (qsizetype i = 0; i < empty.size(); ++i) {
        EXPECT_EQ(text(empty.at(i).title), expected[i].title);
        EXPECT_EQ(empty.at(i).rows.size(), expected[i].rows) << expected[i].title;
        EXPECT_EQ(empty.at(i).icon, expected[i].icon) << expected[i].title;
        EXPECT_EQ(empty.at(i).emptyMessage.has_value(), i >= 12) << expected[i].title;
    }

    // The markup in the name must come through as typed, since the row's label is compared with
    // the raw name.
    const Layout a{QUuid::createUuid(), QStringLiteral("<b>A</b>"), {}, false};
    const Layout b{QUuid::createUuid(), QStringLiteral("B"), {}, false};
    const WindowSession scene{
        QUuid::createUuid(), QStringLiteral("Morning"), QDateTime::currentDateTimeUtc(), {}, true};
    const QList<ShortcutsView::Group> full = ShortcutsView::allGroups({a, b}, {scene});
    ASSERT_EQ(full.at(12).rows.size(), 2);
    EXPECT_EQ(full.at(12).rows.at(0).label, a.name);
    // The row id carries the layout's id without braces and in upper case.
    EXPECT_EQ(
        full.at(12).rows.at(0).id, QStringLiteral("switchToLayout.") + a.id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_FALSE(full.at(12).emptyMessage);
    ASSERT_EQ(full.at(13).rows.size(), 1);
    EXPECT_EQ(full.at(13).rows.at(0).action, HotkeyAction::runScene(scene.id));

    // The page lists them as cards.
    store->setLayouts({a, b});
    // The store has been given two layouts, but the scene was only passed to the static function,
    // so the page shows two rows in one group and none in the other.
    EXPECT_EQ(page()->shownGroups().size(), 14);
    EXPECT_EQ(page()->shownRowCount(QStringLiteral("Switch to Layout")), 2);
    EXPECT_EQ(page()->shownRowCount(QStringLiteral("Run Scene")), 0);
}

// A translation of a group title must not cost the group its icon.
TEST(ShortcutsView, IconsDoNotDependOnTheTranslatedTitle)
{
    QTemporaryDir root;
    // A fatal failure inside the helper would only leave the helper; the macro makes it end this
    // test too.
    ASSERT_NO_FATAL_FAILURE(StringTables::compile(root, QStringLiteral("de"),
        {{QStringLiteral("Window"), QStringLiteral("Fenster")},
            {QStringLiteral("Tools"), QStringLiteral("Werkzeuge")}}));
    // The German tables are in force only inside this lambda. The titles are translated while the
    // groups are built, and the checks below run after the scope has ended.
    const QList<ShortcutsView::Group> groups = [&] {
        const StringTables::Scope german(root, QLocale(QLocale::German, QLocale::Germany));
        return ShortcutsView::allGroups({}, {});
    }();

    ASSERT_EQ(text(groups.at(7).title), "Fenster");
    EXPECT_EQ(groups.at(7).icon, Symbol::MacWindow);
    ASSERT_EQ(text(groups.at(11).title), "Werkzeuge");
    EXPECT_EQ(groups.at(11).icon, Symbol::Sparkles);
}

TEST_F(ShortcutsViewTest, SearchAndBoundOnlyFilter)
{
    // The three chords sit in three different groups and use different modifiers, so a search for
    // chord text can be told from one for titles: "super" finds the first and the third, "Ctrl+"
    // only the second.
    bind(HotkeyAction::fillDisplay(), Hotkey::commandMask | Hotkey::optionMask);
    bind(HotkeyAction::moveToZone(3), Hotkey::controlMask);
    bind(HotkeyAction::firstThird(), Hotkey::commandMask);
    const QList<ShortcutsView::Group> all = ShortcutsView::allGroups({}, {});
    // Reduces the filtered groups to "title:rows" strings, so one comparison covers which groups
    // remain, their order and how many rows each keeps.
    const auto shown = [&](const char *query, bool boundOnly) {
        QStringList result;
        for (const ShortcutsView::Group &g :
            ShortcutsView::filteredGroups(all, QString::fromUtf8(query), boundOnly, bindings.assignments(), nullptr))
            result.append(QStringLiteral("%1:%2").arg(g.title).arg(g.rows.size()));
        return result;
    };
    // Titles with "zone" keep every row; elsewhere a row needs "zone" in its label.
    EXPECT_EQ(shown("zone", false),
        (QStringList{"Move to Zone:9", "Move to Zone on Display 1:9", "Move to Zone on Display 2:9",
            "Move to Zone on Display 3:9", "Step Through Zones:4", "Window:2"}));
    EXPECT_EQ(shown(" ZONE ", false), shown("zone", false));
    EXPECT_EQ(shown("super", false), (QStringList{"Window:1", "Halves & Fractions:1"}));
    EXPECT_EQ(shown("Ctrl+", false), (QStringList{"Move to Zone:1"}));
    // With an empty query the switch alone narrows each group to its bound rows and drops groups
    // left without one.
    EXPECT_EQ(shown("", true), (QStringList{"Move to Zone:1", "Window:1", "Halves & Fractions:1"}));
    EXPECT_EQ(shown("   ", false), shown("", false));
    EXPECT_EQ(shown("   ", false).size(), 14) << "spaces do not filter; empty groups keep their message";
    EXPECT_EQ(shown("x", false).filter(QStringLiteral("Switch to Layout")), QStringList{})
        << "with a filter an empty group disappears";

    // What the page says when nothing is left.
    page()->searchField()->setText(QStringLiteral("   "));
    // The clear button goes by the raw text of the field, whereas the filter trims it. Three
    // spaces therefore show the button but leave all 14 groups in place.
    EXPECT_TRUE(page()->clearButton()->isVisibleTo(page()));
    EXPECT_EQ(page()->shownGroups().size(), 14);
    page()->clearButton()->click();
    EXPECT_FALSE(page()->clearButton()->isVisibleTo(page()));
    // The bindings are emptied first so that the switch leaves nothing to show. The message then
    // depends on the query: without one it says that nothing is bound, and as soon as there is
    // text it speaks of the search, even with the switch still on.
    bindings.setAssignments({});
    page()->boundOnlyToggle()->click();
    EXPECT_EQ(text(page()->emptyMessage()), "No shortcuts are bound yet.");
    page()->searchField()->setText(QStringLiteral("zone"));
    EXPECT_EQ(text(page()->emptyMessage()), "No shortcuts match your search.");
    page()->boundOnlyToggle()->click();
    EXPECT_TRUE(page()->emptyMessage().isEmpty());
    page()->searchField()->setText(QStringLiteral("nothing like this"));
    EXPECT_EQ(text(page()->emptyMessage()), "No shortcuts match your search.");
}

// The collapsed titles are kept in the defaults as one sorted text with a title per line. Sorting
// goes by code point, which differs from plain QString order: the four-byte character is stored as
// surrogates in UTF-16 and would compare lower than the three-byte one, yet it belongs last. The
// "e" with a separate accent is written as the single composed letter.
TEST_F(ShortcutsViewTest, CollapsedGroupsAreStoredSortedAndFiltersExpandAll)
{
    page()->header(QStringLiteral("Window"))->click();
    page()->header(QStringLiteral("Displays"))->click();
    EXPECT_EQ(text(*defaults.stringValue(ShortcutsView::collapsedGroupsKey)), "Displays\nWindow");
    EXPECT_FALSE(page()->isExpanded(QStringLiteral("Window")));
    EXPECT_TRUE(page()->isExpanded(QStringLiteral("Tools")));
    EXPECT_EQ(
        text(page()->header(QStringLiteral("Window"))->accessibleDescription()), "Collapsed. Activate to expand.");

    // While a filter is active every group shows expanded, so that no hit is hidden. A click on a
    // header is still recorded: "Tools" stays open for now, enters the stored text at once, and
    // shows as collapsed only after the search is cleared.
    page()->searchField()->setText(QStringLiteral("a"));
    EXPECT_TRUE(page()->isExpanded(QStringLiteral("Window")));
    page()->header(QStringLiteral("Tools"))->click();
    EXPECT_TRUE(page()->isExpanded(QStringLiteral("Tools")));
    EXPECT_EQ(text(*defaults.stringValue(ShortcutsView::collapsedGroupsKey)), "Displays\nTools\nWindow");
    page()->searchField()->clear();
    EXPECT_FALSE(page()->isExpanded(QStringLiteral("Tools")));
    EXPECT_FALSE(page()->isExpanded(QStringLiteral("Window")));

    // Code points of the composed form, one title a line, unknown titles kept.
    EXPECT_EQ(ShortcutsView::collapsedRaw({QStringLiteral("b"), QString::fromUtf8("e\xCC\x81"), QStringLiteral("a"),
                  QString::fromUtf8("\xF0\x9F\x98\x80"), QString::fromUtf8("\xEF\xAC\x80")}),
        QString::fromUtf8("a\nb\n\xC3\xA9\n\xEF\xAC\x80\n\xF0\x9F\x98\x80"));
    // Empty lines in the stored text do not become titles, so leading, doubled and trailing line
    // breaks are harmless.
    EXPECT_EQ(ShortcutsView::collapsedGroups(QStringLiteral("\nA\n\nB\n")), (QSet<QString>{"A", "B"}));
}

TEST_F(ShortcutsViewTest, ResetPutsBackTheDefaultsAndDropsLayoutAndSceneChords)
{
    const Layout layout{QUuid::createUuid(), QStringLiteral("L"), {}, false};
    store->setLayouts({layout});
    bind(HotkeyAction::switchToLayout(layout.id), Hotkey::controlMask);
    bind(HotkeyAction::runScene(QUuid::createUuid()), Hotkey::controlMask | Hotkey::shiftMask);
    int persisted = 0;
    // Connected after the two chords are set, so only saves caused by the button count. The whole
    // reset must arrive as a single save, not one per action.
    QObject::connect(&bindings, &HotkeyBindings::saved, [&] { ++persisted; });
    page()->resetButton()->click();
    EXPECT_EQ(bindings.assignments(), HotkeyAction::defaultBindings());
    EXPECT_EQ(persisted, 1);
}

// The page's Tab stops in the order Tab visits them as it comes onto the page.
QList<QWidget *> tabStops(QWidget *page)
{
    QList<QWidget *> stops;
    // The focus chain is a ring through the whole window, so the walk ends when it comes back to
    // the page. Widgets outside the page are part of the ring and have to be passed over, as do
    // those that Tab skips because they are hidden, disabled or lack the focus policy.
    for (QWidget *w = page->nextInFocusChain(); w && w != page; w = w->nextInFocusChain()) {
        if (page->isAncestorOf(w) && w->focusPolicy() & Qt::TabFocus && w->isVisible() && w->isEnabled())
            stops.append(w);
    }
    return stops;
}

// Tab walks the page top to bottom: the search field, the cards' controls, and "Reset to
// Defaults" last, as it stands below them; also once the cards were made again by a search.
TEST_F(ShortcutsViewTest, TabWalksTheSearchTheCardsAndThenResetToDefaults)
{
    // In a window, as the settings show it: the sidebar's row before the page.
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    column->addWidget(new QPushButton(QStringLiteral("Shortcuts"), &window));
    // Built directly instead of through page(), because it needs the window as its parent. The
    // window on the stack then deletes it together with the layout and the button.
    auto *view = new ShortcutsView(bindings, *store, *sessions, defaults, nullptr, {}, &window);
    column->addWidget(view);
    window.show();
    auto *search = view->findChild<QLineEdit *>();
    ASSERT_TRUE(search);
    for (const QString &query : {QString(), QStringLiteral("zone")}) {
        SCOPED_TRACE(query.toStdString());
        search->setText(query);
        // Setting the text has the cards made again on a later turn of the event loop; without
        // this the walk could meet the old ones.
        QApplication::processEvents();
        const QList<QWidget *> stops = tabStops(view);
        // Guards first() and last() against an empty list, and makes sure that the cards add stops
        // between the search field and the reset button.
        ASSERT_GT(stops.size(), 3);
        EXPECT_EQ(stops.first(), search);
        EXPECT_EQ(stops.last(), view->resetButton());
        // Controls on one line may stand a pixel or two apart; one wholly above a stop before it
        // is out of order.
        int top = std::numeric_limits<int>::min();
        // The variable holds the lowest top edge met so far. A control spanning 100 to 120 may
        // follow one whose top is 102, since its bottom still reaches past it; one that ends at 90
        // would fail.
        for (QWidget *stop : stops) {
            const QRect at(stop->mapTo(view, QPoint(0, 0)), stop->size());
            EXPECT_GE(at.bottom(), top) << stop->metaObject()->className() << " "
                                        << stop->accessibleName().toStdString() << " comes after a control below it";
            top = std::max(top, at.top());
        }
    }
}

TEST_F(ShortcutsViewTest, RowsWhoseChordAnotherProgramHoldsSaySo)
{
    // The defaults give both actions a chord, without which there would be nothing for another
    // program to hold.
    bindings.setAssignments(HotkeyAction::defaultBindings());
    bindings.setHeldElsewhere({HotkeyAction::moveToZone(1), HotkeyAction::fillDisplay()});
    ShortcutsView *view = page();
    // Collects the names of the visible notes, checking the wording of each on the way. They are
    // sorted so that the comparison does not depend on the order in which the child widgets are
    // found.
    const auto notes = [&] {
        // Cards made while the page shows appear on the next turn of the event loop.
        QApplication::processEvents();
        QStringList shown;
        for (QLabel *label : view->findChildren<QLabel *>()) {
            if (label->objectName().startsWith(QLatin1String("heldElsewhere-")) && label->isVisibleTo(view)) {
                EXPECT_EQ(label->text(), HotkeyConflict::heldElsewhereText());
                shown << label->objectName();
            }
        }
        shown.sort();
        return shown;
    };
    EXPECT_EQ(notes(),
        (QStringList{QStringLiteral("heldElsewhere-") + HotkeyAction::fillDisplay().rawKey(),
            QStringLiteral("heldElsewhere-") + HotkeyAction::moveToZone(1).rawKey()}));
    // The notes follow in place: a recorder in use stays as it is.
    auto *recording = view->findChild<HotkeyRecorder *>(QStringLiteral("recorder-") + HotkeyAction::fillDisplay().rawKey());
    ASSERT_TRUE(recording);
    recording->setRecording(true);
    bindings.setHeldElsewhere({HotkeyAction::moveToZone(1)});
    EXPECT_EQ(notes(), QStringList{QStringLiteral("heldElsewhere-") + HotkeyAction::moveToZone(1).rawKey()})
        << "the page follows what the registration found";
    // The same pointer as before shows that the row was updated in place. If the cards had been
    // rebuilt, the recorder would be a new object and the recording in progress would be lost.
    EXPECT_EQ(view->findChild<HotkeyRecorder *>(QStringLiteral("recorder-") + HotkeyAction::fillDisplay().rawKey()),
        recording);
    EXPECT_TRUE(recording->isRecording());
    recording->setRecording(false);
}

// A new seed is compared with the previous seed, not with the text in the field. Passing "Fill
// Display" again therefore keeps what was typed, while "Tools" overwrites it, and an empty seed
// clears the field because it also differs from the one before.
TEST_F(ShortcutsViewTest, TheSeedReplacesTheSearchOnlyWhenItChanges)
{
    ShortcutsView *view = page(QStringLiteral("Fill Display"));
    EXPECT_EQ(text(view->searchField()->text()), "Fill Display");
    view->searchField()->setText(QStringLiteral("typed"));
    view->setSeedQuery(QStringLiteral("Fill Display"));
    EXPECT_EQ(text(view->searchField()->text()), "typed");
    view->setSeedQuery(QStringLiteral("Tools"));
    EXPECT_EQ(text(view->searchField()->text()), "Tools");
    view->setSeedQuery(QString());
    EXPECT_EQ(text(view->searchField()->text()), "");
}

// The height at which the page shows everything.
int fullHeight(QWidget *page)
{
    // Pending cards have to be made and the layout recomputed first, or the size hints would
    // describe the page before its last change. The larger of the two hints is taken so that
    // nothing is cut off.
    QCoreApplication::processEvents();
    page->layout()->activate();
    return std::max(page->sizeHint().height(), page->minimumSizeHint().height());
}

// Arranges one page with as many row states as possible: bound chords, a cleared one at zone 3,
// one held elsewhere at zone 2, two collapsed groups, and a layout group with a row beside a scene
// group. The check for faults runs on this full page, before the search narrows it for the other
// two pictures.
TEST_F(ShortcutsViewTest, LooksRight)
{
    const Layout layout{QUuid::createUuid(), QStringLiteral("Coding"), {}, false};
    store->setLayouts({layout});
    bindings.setAssignments(HotkeyAction::defaultBindings());
    bindings.clear(HotkeyAction::moveToZone(3));
    bindings.setHeldElsewhere({HotkeyAction::moveToZone(2)});
    page()->header(QStringLiteral("Move to Zone on Display 2"))->click();
    page()->header(QStringLiteral("Move to Zone on Display 3"))->click();
    // The faults are joined into one string and compared with an empty one, so a failure prints
    // them all instead of just a count.
    EXPECT_EQ(UiCheck::allFaults(page()).join(u'\n').toStdString(), "");
    UiCheck::screenshot(page(), QSize(700, fullHeight(page())), QStringLiteral("shortcuts"));
    page()->searchField()->setText(QStringLiteral("Super"));
    UiCheck::screenshot(page(), QSize(700, fullHeight(page())), QStringLiteral("shortcuts-filtered"));
    page()->searchField()->setText(QStringLiteral("no such action"));
    UiCheck::screenshot(page(), QSize(700, fullHeight(page())), QStringLiteral("shortcuts-empty"));
}
