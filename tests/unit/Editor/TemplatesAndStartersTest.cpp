/*
 * Drives the template bar's chips, the quick-start tiles and the empty page against an editor
 * state, then reads the layouts, the save count and the undo history to see what a press did. A
 * chip swaps the zones of the selected layout, while a tile adds a layout and selects it. Other
 * tests look at geometry instead: the columns a grid gets for a width, and how the scrolling bar
 * covers chips at its ends. Each test calls editor() with its layouts before building a widget,
 * because the widgets are built on the state.
 */
#include "EditorFixture.h"

#include "Editor/LayoutEmptyStateView.h"
#include "Editor/QuickStartGrid.h"
#include "Editor/QuickStartTile.h"
#include "Editor/TemplateButton.h"
#include "Editor/TemplatesBar.h"
#include "Models/LayoutTemplates.h"
#include "Settings/DSButtonAccessible.h"
#include "support/UiCheck.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>

namespace {

// A set drops repeats, so an id used by two zones counts once here but twice in zoneCount(). Four
// zones with one shared id give 3 against 4, which is how the tests below notice sharing, within a
// layout or across layouts.
QSet<QUuid> zoneIDs(const QList<Layout> &layouts)
{
    QSet<QUuid> ids;
    for (const Layout &l : layouts) {
        for (const Zone &z : l.zones)
            ids.insert(z.id);
    }
    return ids;
}

qsizetype zoneCount(const QList<Layout> &layouts)
{
    qsizetype n = 0;
    for (const Layout &l : layouts)
        n += l.zones.size();
    return n;
}

} // namespace

class Starters : public EditorFixture
{
public:
    // Runs afresh for each test and before its body, so the font call comes ahead of every widget
    // the test makes.
    Starters() { UiCheck::pinFont(); }
};

// Follows one press from a full layout to its replacement and back. Only the zones and the
// selected zone may change; the id, name, auto-fill flag and display binding must come through.
TEST_F(Starters, ATemplateReplacesOnlyTheZonesAsOneUndoStep)
{
    Layout five = layout(QStringLiteral("Five"),
        {QRectF(0, 0, 0.2, 1), QRectF(0.2, 0, 0.2, 1), QRectF(0.4, 0, 0.2, 1), QRectF(0.6, 0, 0.2, 1),
            QRectF(0.8, 0, 0.2, 1)});
    five.autoFill = true;
    store->setLayouts({five});
    store->bind(uuidOfFirstScreen(), five.id);
    editor({five});
    // Selects a zone that the template is about to remove, so that the check for an empty
    // selection below has something to clear.
    state->setSelectedZoneID(five.zones[2].id);
    TemplatesBar bar(*state);
    ASSERT_EQ(bar.buttons().size(), 11);
    EXPECT_EQ(bar.buttons().first()->text(), QStringLiteral("Halves"));

    bar.buttons().first()->click();
    const Layout &now = layouts().first();
    ASSERT_EQ(now.zones.size(), 2);
    EXPECT_EQ(now.zones[0].name, QStringLiteral("Left"));
    EXPECT_EQ(now.zones[1].name, QStringLiteral("Right"));
    EXPECT_EQ(now.id, five.id);
    EXPECT_EQ(now.name, five.name);
    EXPECT_TRUE(now.autoFill);
    // A binding refers to its layout by id, so it holds only because the template edits the layout
    // in place and doesn't make a new one.
    EXPECT_EQ(store->bindings(), (QList<DisplayBinding>{DisplayBinding{uuidOfFirstScreen(), five.id}}));
    EXPECT_FALSE(state->selectedZoneID());
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(state->history().undoCount(), 1);

    state->performUndo();
    // Compares the whole layout, so one undo must bring back the five zones as well as everything
    // around them.
    EXPECT_EQ(layouts().first(), five);
}

TEST_F(Starters, PressesNeverShareZoneIDs)
{
    const Layout a = layout(QStringLiteral("A")), b = layout(QStringLiteral("B"));
    editor({a, b});
    TemplatesBar bar(*state);
    // Twice on one layout, with the same zones both times: still replaced, still an undo step.
    bar.buttons().first()->click();
    const QSet<QUuid> first = zoneIDs(layouts());
    bar.buttons().first()->click();
    // Both presses apply the same shape, so only the ids can tell the second set of zones from the
    // first. An empty intersection means that no id was reused.
    EXPECT_TRUE(zoneIDs(layouts()).intersect(first).isEmpty());
    EXPECT_EQ(state->history().undoCount(), 2);
    // And on a second layout.
    state->setSelectedLayoutID(b.id);
    bar.buttons().first()->click();
    // The set is as large as the plain count only when no two zones in the library share an id,
    // here across A and B.
    EXPECT_EQ(zoneIDs(layouts()).size(), zoneCount(layouts()));

    // Tiles likewise, from one grid built once.
    QuickStartGrid grid(*state);
    grid.tiles().first()->click();
    grid.tiles().first()->click();
    // Two layouts were there and each tile press adds one, even when the same tile is pressed
    // twice: 2 + 2 = 4.
    EXPECT_EQ(layouts().size(), 4);
    EXPECT_EQ(zoneIDs(layouts()).size(), zoneCount(layouts()));
}

TEST_F(Starters, ATemplateForALayoutThatIsGoneDoesNothing)
{
    const Layout a = layout(QStringLiteral("A"), {QRectF(0, 0, 1, 1)});
    editor({a});
    // With one layout the only valid index is 0. These try the value below it, the first one past
    // the end and one far beyond.
    for (qsizetype idx : {qsizetype(-1), qsizetype(1), qsizetype(7)})
        state->applyTemplate(idx, LayoutTemplates::halves());
    EXPECT_EQ(layouts().first(), a);
    EXPECT_EQ(saves, 0);
    EXPECT_FALSE(state->canUndo());
    // Nor does the bar while nothing is selected.
    state->setSelectedLayoutID(std::nullopt);
    // The bar is built after the selection is cleared, so its press has no layout to act on. The
    // layout, the save count and the history must stay as they were.
    TemplatesBar bar(*state);
    bar.buttons().first()->click();
    EXPECT_EQ(layouts().first(), a);
    EXPECT_EQ(saves, 0);
}

TEST_F(Starters, TilesComeInStarterOrderAndNameNewLayoutsUniquely)
{
    // Takes the plain name in advance, so that the first tile can't use it and has to number its
    // layouts.
    const Layout halves = layout(QStringLiteral("Halves"));
    editor({halves});
    QuickStartGrid grid(*state);
    QStringList names;
    for (const QuickStartTile *tile : grid.tiles())
        names << tile->accessibleName();
    // The expected order is read from the starters themselves, so reordering them needs no change
    // here, but adding or removing one changes the count of 11 below.
    QStringList expected;
    for (const LayoutTemplates::Starter &s : LayoutTemplates::starters())
        expected << s.name;
    ASSERT_EQ(names.size(), 11);
    EXPECT_EQ(names, expected);
    EXPECT_EQ(grid.tiles().first()->toolTip(), QStringLiteral("Create a new Halves layout"));

    // The first press finds "Halves" taken and makes "Halves (2)"; the second finds both taken and
    // makes "Halves (3)". Each new layout goes to the end of the list, which is why last() finds
    // it.
    for (const char *name : {"Halves (2)", "Halves (3)"}) {
        grid.tiles().first()->click();
        const Layout &made = layouts().last();
        EXPECT_EQ(made.name, QString::fromUtf8(name));
        EXPECT_FALSE(made.autoFill);
        EXPECT_EQ(made.zones.size(), 2);
        EXPECT_EQ(state->selectedLayoutID(), made.id);
        EXPECT_FALSE(state->selectedZoneID());
    }
    EXPECT_EQ(layouts().size(), 3);
    EXPECT_EQ(state->history().undoCount(), 2);
}

// The numbers agree with columns of at least 140 and gaps of 12 between them. At 500, three
// columns need 3 × 140 + 24 = 444 and fit, while four need 596 and don't; (500 − 24) / 3 is then
// cut down to 158. At 290, two columns would need 292, so there is one, held at 180.
TEST_F(Starters, GridColumnsAdaptToTheWidth)
{
    struct Case
    {
        int width;
        int count;
        int column;
    } cases[] = {
        {600, 4, 141},
        {1000, 4, 141}, // never wider than 600
        {500, 3, 158},
        {320, 2, 154},
        {140, 1, 140},
        {100, 1, 140}, // too narrow still makes one column of the least width
        {170, 1, 170},
        {290, 1, 180}, // one column no wider than 180
        {300, 2, 144},
    };
    for (const Case &c : cases) {
        const QuickStartGrid::Columns columns = QuickStartGrid::columnsFor(c.width);
        EXPECT_EQ(columns.count, c.count) << c.width;
        EXPECT_EQ(columns.width, c.column) << c.width;
    }
}

TEST_F(Starters, TheEmptyStateGreetsAndOffersBlankAndImport)
{
    editor({});
    LayoutEmptyStateView empty(*state);
    EXPECT_EQ(empty.title(), QStringLiteral("Lay out your first zones"));
    EXPECT_EQ(empty.subtitle(), QStringLiteral("Start from a shape below, or build one from scratch."));
    // The page needs a size before its layout can be checked for faults.
    empty.resize(700, 700);
    EXPECT_EQ(UiCheck::allFaults(&empty), QStringList());

    // "Blank Layout" is the list's add: an untitled three-column layout, selected.
    empty.blankButton()->click();
    ASSERT_EQ(layouts().size(), 1);
    EXPECT_EQ(layouts().first().name, QStringLiteral("Untitled Layout"));
    EXPECT_EQ(layouts().first().zones.size(), 3);
    EXPECT_EQ(layouts().first().zones[2].name, QStringLiteral("Col 3"));
    EXPECT_EQ(state->selectedLayoutID(), layouts().first().id);
    EXPECT_EQ(state->history().undoCount(), 1);
    // The wording depends on whether the library has layouts, not on the selection: the new layout
    // is selected at this point, yet the page already reads this way.
    EXPECT_EQ(empty.title(), QStringLiteral("Nothing selected yet"));
    EXPECT_EQ(empty.subtitle(), QStringLiteral("Choose a layout from the sidebar, or start a new one."));
    empty.blankButton()->click();
    EXPECT_EQ(layouts().last().name, QStringLiteral("Untitled Layout 2"));

    // Deleting every layout while the page is open greets as an empty library again.
    store->setLayouts({});
    // The list is emptied through the store and not through the page, so the open page has to
    // follow changes it didn't make.
    EXPECT_EQ(empty.title(), QStringLiteral("Lay out your first zones"));

    empty.importButton()->click();
    EXPECT_TRUE(state->isImporting());
}

// The plain name counts as the first candidate and numbering starts at 2. With "Untitled Layout"
// and "Untitled Layout 3" taken, the gap at 2 is filled; the search doesn't continue from the
// highest number.
TEST_F(Starters, UntitledNamesTakeTheFirstFreeNumber)
{
    struct Case
    {
        QStringList taken;
        QString expected;
    } cases[] = {
        {{}, "Untitled Layout"},
        {{"untitled layout"}, "Untitled Layout"}, // case matters
        {{"Untitled Layout", "Untitled Layout 3"}, "Untitled Layout 2"},
        {{"Untitled Layout", "Untitled Layout 2"}, "Untitled Layout 3"},
    };
    for (const Case &c : cases) {
        QList<Layout> ls;
        for (const QString &name : c.taken)
            ls.append(layout(name));
        EXPECT_EQ(editor(ls).nextUntitledName(), c.expected) << c.taken.join(u',').toStdString();
    }
}

TEST_F(Starters, TheBarShowsEachStarterWholeOrCoversItWholeAndStepsByWholeStarters)
{
    // The program's own view of buttons, which the starters' must take precedence over.
    DSButtonAccessible::installFactory();
    editor({layout(QStringLiteral("A"), {QRectF(0, 0, 1, 1)})});
    TemplatesBar bar(*state);
    QScrollBar *scroll = bar.horizontalScrollBar();

    // A starter either shows whole, clear of both covers, or lies under a cover wherever the
    // viewport shows it: never cut with part of its name showing.
    const auto cut = [&]() -> QStringList {
        // Collects every fault at one scroll position, so a failure lists all the chips concerned
        // with their coordinates.
        QStringList faults;
        const int width = bar.viewport()->width();
        QList<std::pair<int, int>> covers; // in the viewport's coordinates
        for (QWidget *fade : {bar.leadingFade(), bar.trailingFade()}) {
            if (fade->isVisibleTo(&bar)) {
                const int left = fade->x();
                covers.append({left, left + fade->width()});
            }
        }
        for (const TemplateButton *button : bar.buttons()) {
            // A chip's x is measured along the whole row. Taking off the scroll value puts it in
            // the viewport's coordinates, the ones the covers use.
            const int left = button->x() - scroll->value();
            const int right = left + button->width();
            // Clips the chip to the part inside the viewport. If nothing is left, the chip can't
            // look cut and is skipped, along with its accessibility check.
            const int shownLeft = std::max(left, 0), shownRight = std::min(right, width);
            if (shownLeft >= shownRight)
                continue;
            // Touching means any overlap with a cover, though meeting edge to edge is none. Hidden
            // means that a single cover spans all of the clipped part. With a cover from 264 to
            // 300 in a viewport of 300, a chip from 270 to 350 is hidden, while one from 250 to
            // 330 shows 14 points and is a fault.
            bool touched = false, hidden = false;
            for (const auto &[coverLeft, coverRight] : covers) {
                touched = touched || (coverLeft < right && coverRight > left);
                hidden = hidden || (coverLeft <= shownLeft && coverRight >= shownRight);
            }
            const bool whole = left >= 0 && right <= width && !touched;
            if (!whole && !hidden)
                faults << QStringLiteral("%1 at %2…%3 of %4 (scrolled %5)")
                              .arg(button->text())
                              .arg(left)
                              .arg(right)
                              .arg(width)
                              .arg(scroll->value());
            // A screen reader finds a starter where the eye does: shown whole, or not at all.
            const QAccessible::State state = QAccessible::queryAccessibleInterface(const_cast<TemplateButton *>(button))->state();
            // Equality is the fault: a whole chip reported as hidden, or a covered one reported as
            // showing.
            if (whole == (state.offscreen || state.invisible))
                faults << QStringLiteral("%1 at %2…%3 of %4 is %5 in the accessibility tree")
                              .arg(button->text())
                              .arg(left)
                              .arg(right)
                              .arg(width)
                              .arg(whole ? QStringLiteral("hidden") : QStringLiteral("showing"));
        }
        return faults;
    };

    for (int width : {300, 520, 760, 1000}) {
        bar.resize(width, bar.sizeHint().height());
        bar.show();
        QApplication::processEvents();
        // Without room to scroll, the loops below would pass without testing a step.
        ASSERT_GT(scroll->maximum(), 0) << width << ": the starters are wider than the bar";
        // Wherever a wheel leaves the row.
        for (int value = 0; value <= scroll->maximum(); value += 13) {
            scroll->setValue(value);
            EXPECT_TRUE(cut().isEmpty()) << cut().join(u'\n').toStdString();
        }
        // The trailing chevron brings the first covered starter to the front, whole, until the
        // row's end; the leading one goes back the same way to its start. Either is a named
        // button that a screen reader presses.
        scroll->setValue(0);
        QAccessibleInterface *trailing = QAccessible::queryAccessibleInterface(bar.trailingFade());
        ASSERT_EQ(trailing->role(), QAccessible::Button);
        EXPECT_EQ(trailing->text(QAccessible::Name), QStringLiteral("Next Templates"));
        EXPECT_EQ(QAccessible::queryAccessibleInterface(bar.leadingFade())->text(QAccessible::Name),
            QStringLiteral("Previous Templates"));
        trailing->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_GT(scroll->value(), 0) << width << ": pressed from the tree, the chevron moved nothing";
        scroll->setValue(0);
        for (int clicks = 0; scroll->value() < scroll->maximum(); ++clicks) {
            // A step that moved nothing would keep this loop running for ever, so the number of
            // clicks is capped.
            ASSERT_LT(clicks, 20) << width;
            const TemplateButton *next = nullptr;
            for (const TemplateButton *button : bar.buttons()) {
                // Finds the first chip that reaches into the last 36 points of the viewport before
                // the step: at a width of 300, the first whose right edge lies beyond 264. It is
                // the one the step must bring out whole.
                if (!next && button->x() + button->width() - scroll->value() > bar.viewport()->width() - 36)
                    next = button;
            }
            ASSERT_NE(next, nullptr);
            bar.step(true);
            EXPECT_TRUE(cut().isEmpty()) << cut().join(u'\n').toStdString();
            const int left = next->x() - scroll->value();
            // QRect::right() is the last column inside the rectangle, one less than x + width. A
            // cover of width 36 at 0 has right() 35, so a chip starting at 36 is clear of it.
            EXPECT_TRUE(left >= 0 && left + next->width() <= bar.viewport()->width()
                && !(bar.leadingFade()->isVisible() && bar.leadingFade()->geometry().right() >= left))
                << width << ": " << next->text().toStdString() << " shows whole after the step";
        }
        for (int clicks = 0; scroll->value() > 0; ++clicks) {
            ASSERT_LT(clicks, 20) << width;
            bar.step(false);
            EXPECT_TRUE(cut().isEmpty()) << cut().join(u'\n').toStdString();
        }
    }
}
