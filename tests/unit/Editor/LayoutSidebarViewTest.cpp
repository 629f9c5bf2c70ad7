/*
 * Drives the sidebar the way a user does, with clicks, keys and context menus, and checks what
 * comes of it. Input goes to the widgets and the result is read from the editor state and the
 * store; in the other direction, the state is changed and the list's selection, accessible texts
 * or painted pixels are read. Repaint timing runs on a simulated scheduler, so a test must both
 * advance it and let the event loop turn before a card is painted. Screens are set up before the
 * view in the tests that name displays.
 */
#include "EditorFixture.h"

#include "Editor/LayoutCardDelegate.h"
#include "Editor/LayoutCardList.h"
#include "Editor/LayoutContextMenu.h"
#include "Editor/LayoutListModel.h"
#include "Editor/LayoutSidebarView.h"
#include "Editor/SidebarButton.h"
#include "Settings/DSPill.h"
#include "Settings/DesignSystem.h"
#include "support/PaintSpy.h"
#include "support/UiCheck.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QListView>
#include <QScreen>
#include <QTest>

namespace {

// The sidebar alone in a window, 260 × 700, over the editor state.
class Sidebar : public EditorFixture
{
protected:
    // Runs before a test creates its view, so text is measured and laid out with the pinned font.
    Sidebar() { UiCheck::pinFont(); }

    // The state is built first because the view is constructed on it. The window has to be really
    // exposed, since later steps use card positions and read the pixels on screen. EXPECT is used
    // because the ASSERT macros return without a value and do not compile in a function that
    // returns a reference.
    LayoutSidebarView &sidebar(const QList<Layout> &layouts)
    {
        editor(layouts);
        view = std::make_unique<LayoutSidebarView>(*state);
        view->resize(260, 700);
        view->show();
        QApplication::setActiveWindow(view.get());
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        return *view;
    }

    // Places the screens side by side from left to right in the order of the names, with the first
    // as primary. A position in `names` is thus also the position given to `uuidOf()`.
    void setScreens(const QStringList &names)
    {
        QList<PlatformScreen> screens;
        for (int i = 0; i < names.size(); ++i) {
            PlatformScreen s;
            s.name = names[i]; // an empty name gives no display UUID
            s.frame = s.visibleFrame = QRectF(i * 1000, 0, 1000, 800);
            s.primary = i == 0;
            screens.append(s);
        }
        sim.setScreens(screens);
        displays->refresh();
    }

    // `position` counts from 0, while the menu and the texts count displays from 1. The screen
    // must have a name, as otherwise there is no UUID to dereference.
    QString uuidOf(int position) const { return *displays->screens()[position].displayUUID; }

    // Turns a menu into plain texts, with "-" for a separator and a trailing check mark for a
    // checked item, so that content, order and checks are compared in one go. A submenu appears
    // only by its title.
    static QStringList titles(const QMenu *menu)
    {
        QStringList out;
        for (const QAction *a : menu->actions())
            out.append(a->isSeparator() ? QStringLiteral("-")
                                        : a->text() + (a->isChecked() ? QStringLiteral(" ✓") : QString()));
        return out;
    }

    // In the coordinates of the list's viewport, not of the window, and worked out afresh on every
    // call.
    QRect cardRect(int row) const { return view->list()->visualRect(view->model()->index(row)); }

    // Destroyed before the base fixture, and so before the state it shows.
    std::unique_ptr<LayoutSidebarView> view;
};

} // namespace

TEST_F(Sidebar, FooterNeedsACurrentLayoutExceptImport)
{
    LayoutSidebarView &v = sidebar({});
    EXPECT_EQ(v.countPill()->text(), QStringLiteral("0"));
    EXPECT_FALSE(v.duplicateButton()->isEnabled());
    EXPECT_FALSE(v.deleteButton()->isEnabled());
    EXPECT_TRUE(v.importButton()->isEnabled());
    // Importing needs no existing layout, so it works on the empty list.
    v.importButton()->click();
    EXPECT_TRUE(state->isImporting());

    v.newLayoutButton()->click();
    EXPECT_EQ(v.countPill()->text(), QStringLiteral("1"));
    EXPECT_TRUE(v.duplicateButton()->isEnabled());
    // The copy is appended and selected, so the list moves to row 1. Deleting it then brings the
    // selection back to the one layout left.
    v.duplicateButton()->click();
    EXPECT_EQ(layouts().size(), 2);
    EXPECT_EQ(state->selectedLayoutID(), layouts()[1].id);
    EXPECT_EQ(v.list()->currentIndex().row(), 1);
    v.deleteButton()->click();
    EXPECT_EQ(layouts().size(), 1);
    EXPECT_EQ(state->selectedLayoutID(), layouts()[0].id);
    EXPECT_EQ(v.list()->currentIndex().row(), 0);

    // A selection that names no layout disables them again.
    state->setSelectedLayoutID(QUuid::createUuid());
    EXPECT_FALSE(v.deleteButton()->isEnabled());
    EXPECT_FALSE(v.list()->selectionModel()->hasSelection());
}

TEST_F(Sidebar, ClicksAndArrowKeysSelectWithoutAnUndoStep)
{
    const Layout a = layout(QStringLiteral("A"), {QRectF(0, 0, 1, 1)}), b = layout(QStringLiteral("B")),
                 c = layout(QStringLiteral("C"));
    LayoutSidebarView &v = sidebar({a, b, c});
    state->setSelectedLayoutID(a.id);
    state->setSelectedZoneID(a.zones.first().id);

    // Mouse events go to the viewport, which receives them in an item view, while keys go to the
    // list itself. From row 2, the Up key leads to row 1.
    QTest::mouseClick(v.list()->viewport(), Qt::LeftButton, {}, cardRect(2).center());
    EXPECT_EQ(state->selectedLayoutID(), c.id);
    // The selected zone belonged to A, so choosing another layout clears it.
    EXPECT_FALSE(state->selectedZoneID());
    QTest::keyClick(v.list(), Qt::Key_Up);
    EXPECT_EQ(state->selectedLayoutID(), b.id);
    EXPECT_EQ(state->history().undoCount(), 0);
    EXPECT_EQ(saves, 0);

    // The page's selection shows in the list.
    state->setSelectedLayoutID(a.id);
    EXPECT_EQ(v.list()->currentIndex().row(), 0);
    EXPECT_TRUE(v.list()->selectionModel()->isRowSelected(0));
}

TEST_F(Sidebar, CardsReadAsNamedItemsWithTheirBindingsAndSelection)
{
    setScreens({QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")});
    const Layout a = layout(QStringLiteral("Focus"), {QRectF(0, 0, 1, 1), QRectF(), QRectF()}),
                 b = layout(QStringLiteral("Wide"));
    LayoutSidebarView &v = sidebar({a, b});
    // Bound to the third screen first and then to the first; the description still lists the
    // displays in ascending order as 1, 3.
    store->bind(uuidOf(2), a.id);
    store->bind(uuidOf(0), a.id);
    state->setSelectedLayoutID(b.id);

    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(v.list());
    ASSERT_TRUE(list);
    // An item view may have accessible children other than its items, so only those with the list
    // item role are kept, and null children are skipped.
    QList<QAccessibleInterface *> items;
    for (int i = 0; i < list->childCount(); ++i) {
        QAccessibleInterface *child = list->child(i);
        if (child && child->role() == QAccessible::ListItem)
            items.append(child);
    }
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->text(QAccessible::Name), QStringLiteral("Focus"));
    EXPECT_EQ(items[0]->text(QAccessible::Description), QStringLiteral("3 zones, bound to displays 1, 3"));
    EXPECT_FALSE(items[0]->state().selected);
    EXPECT_EQ(items[1]->text(QAccessible::Name), QStringLiteral("Wide"));
    EXPECT_EQ(items[1]->text(QAccessible::Description), QStringLiteral("0 zones"));
    EXPECT_TRUE(items[1]->state().selected);
}

TEST_F(Sidebar, MenuShowsCurrentBindingsAndActsOnItsOwnLayout)
{
    setScreens({QString(), QStringLiteral("Two"), QStringLiteral("Three & Co")});
    const Layout a = layout(QStringLiteral("A")), b = layout(QStringLiteral("B")), c = layout(QStringLiteral("C"));
    LayoutSidebarView &v = sidebar({a, b, c});
    state->setSelectedLayoutID(a.id);
    store->bind(uuidOf(1), b.id);

    // The first screen has no UUID: no item, and the others keep their numbers.
    std::unique_ptr<LayoutContextMenu> menu(v.contextMenu(b));
    EXPECT_EQ(titles(menu.get()),
        (QStringList{QStringLiteral("Edit Name…"), QStringLiteral("Duplicate"), QStringLiteral("-"),
            QStringLiteral("Apply Layout to Display"), QStringLiteral("-"), QStringLiteral("Delete")}));
    // In an action's text a single ampersand marks a shortcut letter, so the one in the screen's
    // name is doubled to appear as itself.
    EXPECT_EQ(titles(menu->applyToDisplayMenu()),
        (QStringList{QStringLiteral("Display 2 — Two ✓"), QStringLiteral("Display 3 — Three && Co"),
            QStringLiteral("-"), QStringLiteral("Remove all bindings")}));

    // Choosing display 2 in C's menu moves it there; B's next menu has no check mark and nothing to remove.
    menu.reset(v.contextMenu(c));
    // Index 0 is display 2, because the screen without a UUID has no item in the menu.
    menu->applyToDisplayMenu()->actions()[0]->trigger();
    EXPECT_EQ(store->bindings(), (QList<DisplayBinding>{{uuidOf(1), c.id}}));
    menu.reset(v.contextMenu(b));
    // With no binding left for B, both the item for removing bindings and the separator above it
    // are gone.
    EXPECT_EQ(titles(menu->applyToDisplayMenu()),
        (QStringList{QStringLiteral("Display 2 — Two"), QStringLiteral("Display 3 — Three && Co")}));

    // A binding only to a display that is away still offers "Remove all bindings".
    store->setBindings({{QStringLiteral("00000000-0000-0000-0000-00000000AWAY"), a.id}});
    menu.reset(v.contextMenu(a));
    QMenu *apply = menu->applyToDisplayMenu();
    // The display that is away has no item of its own, so this entry is the only way to drop its
    // binding from the menu.
    ASSERT_EQ(titles(apply).last(), QStringLiteral("Remove all bindings"));
    apply->actions().last()->trigger();
    EXPECT_TRUE(store->bindings().isEmpty());
    EXPECT_EQ(state->history().undoCount(), 0); // no binding operation is an undo step

    // Delete acts on the card's layout and leaves the selection; Edit Name opens its alert.
    menu.reset(v.contextMenu(c));
    menu->deleteAction()->trigger();
    EXPECT_EQ(layouts(), (QList<Layout>{a, b}));
    EXPECT_EQ(state->selectedLayoutID(), a.id);
    EXPECT_EQ(state->history().undoCount(), 1);
    menu.reset(v.contextMenu(b));
    // The action only records which layout is to be renamed and fills the draft with its current
    // name; the layout keeps its name, as the duplicate made next shows.
    menu->editNameAction()->trigger();
    EXPECT_EQ(state->layoutRenameTarget(), b.id);
    EXPECT_EQ(state->renameDraft(), QStringLiteral("B"));
    menu->duplicateAction()->trigger();
    EXPECT_EQ(layouts().last().name, QStringLiteral("Copy of B"));
}

TEST_F(Sidebar, ADraggedZoneRepaintsItsCardAtALowRateAndLeavesItOnTheLastShape)
{
    const Layout a = layout(QStringLiteral("A"), {QRectF(0, 0, 0.5, 1), QRectF(0.5, 0, 0.5, 1)}),
                 b = layout(QStringLiteral("B"), {QRectF(0, 0, 1, 1)});
    LayoutSidebarView &v = sidebar({a, b});
    state->setSelectedLayoutID(a.id);
    // Delivers the paints still outstanding from the setup, so the spy installed below does not
    // count them.
    QApplication::processEvents();

    // What the window shows of a card, and what painting it afresh gives.
    const auto area = [&](int row) {
        return QRect(v.list()->viewport()->mapTo(&v, cardRect(row).topLeft()), cardRect(row).size());
    };
    PaintSpy spy;
    v.list()->viewport()->installEventFilter(&spy);
    const auto paints = [&] { return spy.countTouching(cardRect(0)); };
    // Whether the window shows the card as painting it afresh would (a partial repaint may round
    // the backdrop's gradient one step apart). The fresh painting is not counted as a repaint.
    const auto upToDate = [&](int row) {
        // The grabbed window is what is on screen now, while `v.grab()` paints the widgets again.
        // That painting passes through the viewport and its event filter, so the spy's list is cut
        // back to its earlier length afterwards. The fresh picture is converted to the format of
        // the shown one, so that both hold colours alike.
        const QImage shown = v.screen()->grabWindow(v.winId()).toImage().copy(area(row));
        const qsizetype counted = spy.regions.size();
        const QImage fresh = v.grab(area(row)).toImage().convertToFormat(shown.format());
        spy.regions.resize(counted);
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                const QColor a = shown.pixelColor(x, y), b = fresh.pixelColor(x, y);
                // Each colour channel may differ by up to 2, which allows for the rounding of the
                // gradient but not for a zone drawn elsewhere.
                if (std::abs(a.red() - b.red()) > 2 || std::abs(a.green() - b.green()) > 2
                    || std::abs(a.blue() - b.blue()) > 2)
                    return false;
            }
        }
        return true;
    };
    // One pointer move of a drag at 60 Hz: the write, a frame's time, the event loop's turn.
    const auto step = [&](int i) {
        state->mutateZone(0, a.zones[1].id, false, [i](Zone &z) { z.rect.moveLeft(0.5 - 0.01 * i); });
        scheduler.advance(std::chrono::milliseconds(16));
        QApplication::processEvents();
    };

    // The first write repaints at once; 60 frames (960 ms) of writes repaint about ten times more.
    step(1);
    EXPECT_EQ(paints(), 1);
    EXPECT_TRUE(upToDate(0));
    // Steps 2 to 61 are 60 writes of 16 ms each. Eight to ten repaints in 960 ms means one every
    // 96 to 120 ms. The check is a range because time moves in steps of 16 ms, so a repaint can
    // come a little after it is due.
    for (int i = 2; i <= 61; ++i)
        step(i);
    EXPECT_GE(paints(), 1 + 8);
    EXPECT_LE(paints(), 1 + 10);

    // The drag stops between two repaints: the card still shows an earlier shape, and the last
    // one within the interval, with no write to bring it.
    const qsizetype before = paints();
    step(62);
    EXPECT_FALSE(upToDate(0));
    // A full interval is enough wherever in the current one the drag stopped, and exactly one
    // repaint may follow.
    scheduler.advance(LayoutCardList::refreshInterval);
    QApplication::processEvents();
    EXPECT_EQ(paints(), before + 1);
    EXPECT_TRUE(upToDate(0));

    // A card's change while another's waits is repainted with it, and a list that goes away
    // leaves nothing due.
    step(63);
    store->bind(uuidOfFirstScreen(), b.id);
    QApplication::processEvents();
    EXPECT_FALSE(upToDate(1));
    scheduler.advance(LayoutCardList::refreshInterval);
    QApplication::processEvents();
    EXPECT_TRUE(upToDate(0));
    EXPECT_TRUE(upToDate(1));
    step(64);
    // The number falls by exactly one: the list's own pending refresh is cancelled with the view,
    // and whatever else is scheduled stays.
    const std::size_t due = scheduler.pendingCount();
    view.reset();
    EXPECT_EQ(scheduler.pendingCount(), due - 1);
}

TEST_F(Sidebar, ContextMenuOpensOnTheCardUnderThePointerOrTheCurrentCard)
{
    const Layout a = layout(QStringLiteral("A")), b = layout(QStringLiteral("B")), c = layout(QStringLiteral("C"));
    LayoutSidebarView &v = sidebar({a, b, c});
    state->setSelectedLayoutID(a.id);

    // Opens the menu as `reason` would, deletes through it, and closes it.
    const auto deleteThroughMenu = [&](QWidget *target, QContextMenuEvent::Reason reason, const QPoint &at) {
        QContextMenuEvent request(reason, at, target->mapToGlobal(at));
        QApplication::sendEvent(target, &request);
        auto *menu = qobject_cast<LayoutContextMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return false;
        // Triggering an action from code does not close the menu, so it is closed here; otherwise
        // the next call could find this one.
        menu->deleteAction()->trigger();
        menu->close();
        return true;
    };
    ASSERT_TRUE(deleteThroughMenu(v.list()->viewport(), QContextMenuEvent::Mouse, cardRect(2).center()));
    EXPECT_EQ(layouts(), (QList<Layout>{a, b}));
    // A request from the keyboard goes to the list and not to its viewport. It concerns the
    // current card, which is A, so only B remains.
    ASSERT_TRUE(deleteThroughMenu(v.list(), QContextMenuEvent::Keyboard, QPoint(5, 5)));
    EXPECT_EQ(layouts(), (QList<Layout>{b}));
    // Below the last card there is no menu.
    EXPECT_FALSE(deleteThroughMenu(v.list()->viewport(), QContextMenuEvent::Mouse, QPoint(20, 650)));
}

TEST_F(Sidebar, ARightClickOnACardKeepsTheSelectionAndItsMenuActsOnThatCard)
{
    Layout a = layout(QStringLiteral("A"), {QRectF(0, 0, 0.5, 1)});
    const Layout b = layout(QStringLiteral("B")), c = layout(QStringLiteral("C"));
    LayoutSidebarView &v = sidebar({a, b, c});
    state->setSelectedLayoutID(a.id);
    state->setSelectedZoneID(a.zones[0].id);

    QWidget *viewport = v.list()->viewport();
    const QPoint onB = cardRect(1).center();
    // The press is sent as well as the menu request because in an item view it is the press that
    // would normally select the row. `QTest` does not create the request from it, so the test
    // sends it between press and release.
    QTest::mousePress(viewport, Qt::RightButton, Qt::NoModifier, onB);
    QContextMenuEvent request(QContextMenuEvent::Mouse, onB, viewport->mapToGlobal(onB));
    QApplication::sendEvent(viewport, &request);
    QTest::mouseRelease(viewport, Qt::RightButton, Qt::NoModifier, onB);
    EXPECT_EQ(state->selectedLayoutID(), a.id);
    EXPECT_EQ(state->selectedZoneID(), a.zones[0].id);
    EXPECT_EQ(v.list()->currentIndex().row(), 0);

    auto *menu = qobject_cast<LayoutContextMenu *>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu);
    menu->deleteAction()->trigger();
    menu->close();
    EXPECT_EQ(layouts(), (QList<Layout>{a, c}));
    // The deleted layout was not the selected one, so the selected layout and its zone survive the
    // deletion too.
    EXPECT_EQ(state->selectedLayoutID(), a.id);
    EXPECT_EQ(state->selectedZoneID(), a.zones[0].id);
}

TEST_F(Sidebar, LooksRightAndEveryControlIsNamedAndReachable)
{
    setScreens({QStringLiteral("One"), QStringLiteral("Two")});
    // Each layout strains the card in its own way: a name too long for it with six zones, a name
    // with markup characters and an ampersand, and a layout without zones.
    Layout grid = layout(QStringLiteral("Grid with a very long name that does not fit on the card"));
    for (int r = 0; r < 2; ++r) {
        // Three columns by two rows: the cell with r = 1 and c = 2 starts at (2/3, 1/2) and is a
        // third wide and half high.
        for (int c = 0; c < 3; ++c)
            grid.zones.append(Zone{QUuid::createUuid(), QRectF(c / 3.0, r / 2.0, 1 / 3.0, 0.5), std::nullopt});
    }
    const Layout halves = layout(QStringLiteral("<b>Halves</b> & co"), {QRectF(0, 0, 0.5, 1), QRectF(0.5, 0, 0.5, 1)});
    const Layout empty = layout(QStringLiteral("Empty"));
    LayoutSidebarView &v = sidebar({grid, halves, empty});
    store->bind(uuidOf(0), halves.id);
    store->bind(uuidOf(1), halves.id);
    state->setSelectedLayoutID(halves.id);
    // Compared with an empty list instead of just tested for emptiness, so a failure prints the
    // faults found.
    EXPECT_EQ(UiCheck::allFaults(&v), QStringList());
    // The first view goes away before the second is created, so only one sidebar works on the
    // state while the picture is taken at its own size.
    view.reset();
    LayoutSidebarView alone(*state);
    UiCheck::screenshot(&alone, QSize(260, 560), QStringLiteral("layout-sidebar"));
}

// The zone count under a card's name is small print: its thin strokes come out lighter than their
// colour, so it is read from the pixels, on a plain card and on the selected one, in both looks.
TEST_F(Sidebar, TheZoneCountUnderEachNameReadsFromItsPixels)
{
    const Layout three = layout(QStringLiteral("Three Columns"),
        {QRectF(0, 0, 1 / 3.0, 1), QRectF(1 / 3.0, 0, 1 / 3.0, 1), QRectF(2 / 3.0, 0, 1 / 3.0, 1)});
    const Layout halves = layout(QStringLiteral("Halves"), {QRectF(0, 0, 0.5, 1), QRectF(0.5, 0, 0.5, 1)});
    sidebar({three, halves});
    // Row 1 becomes the selected card and row 0 stays plain, so the loop below covers both
    // backgrounds.
    state->setSelectedLayoutID(halves.id);
    view.reset();
    LayoutSidebarView alone(*state);
    const UiCheck::Shots shots = UiCheck::screenshot(&alone, QSize(260, 400), QStringLiteral("layout-cards"));
    // The count sits below the name, so its position depends on the height of the name's font,
    // while its own size comes from the caption font.
    const int nameHeight = QFontMetrics(DS::headline()).height();
    const QFontMetrics count(DS::caption());
    for (const auto &[look, shot] : {std::pair{"light", shots.light}, std::pair{"dark", shots.dark}}) {
        for (int row = 0; row < 2; ++row) {
            const QString words = row == 0 ? QStringLiteral("3 zones") : QStringLiteral("2 zones");
            const QRect item = alone.list()->visualRect(alone.model()->index(row));
            // This is the delegate's function, which gives the card drawn within an item, not the
            // fixture's function of the same name. The inset applies to the left, top and right;
            // the bottom is left alone, as only the left and top edges are used.
            const QRectF content = LayoutCardDelegate::cardRect(item).adjusted(LayoutCardDelegate::contentInset,
                LayoutCardDelegate::contentInset, -LayoutCardDelegate::contentInset, 0);
            // Item rectangles are relative to the viewport, but the picture shows the whole
            // sidebar, so the place has to be shifted by the viewport's origin.
            const QPoint origin = alone.list()->viewport()->mapTo(&alone, QPoint(0, 0));
            // Repeats where the count is drawn: 2 pixels under the name and exactly as wide as its
            // words. With a name 16 pixels high it starts 18 pixels below the top of the content.
            // If the card's arrangement changes, this has to change with it, or other pixels are
            // read.
            const QRect place = QRect(int(content.left()), int(content.top()) + nameHeight + 2,
                count.horizontalAdvance(words), count.height())
                                    .translated(origin);
            const UiCheck::TextReading reading = UiCheck::readText(shot, place);
            // The message names the look, the words and the two colours that were read, since the
            // same check runs four times.
            EXPECT_GE(reading.ratio, DS::textContrast)
                << look << " " << words.toStdString() << ": " << reading.ink.name().toStdString() << " on "
                << reading.ground.name().toStdString();
        }
    }
}
