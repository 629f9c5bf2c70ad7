/*
 * Drives the main view as a user would, with clicks, keys and window changes, and compares the
 * page, header, focus and pixels that result. The fixture's stores are the shared state: a test
 * changes them or the view, then looks at the other side. Tests of the view alone show it
 * directly, while those that need shortcuts, focus or the window's minimum size put it in a main
 * window. Animations are off by default, so a test that watches movement turns them on after
 * showing the view.
 */
#include "App/MainHeader.h"
#include "App/MainMenu.h"
#include "App/MainView.h"
#include "App/WindowTint.h"
#include "Editor/LayoutEditorState.h"
#include "Editor/LayoutEditorView.h"
#include "Settings/DSAnimation.h"
#include "Settings/DSButtonAccessible.h"
#include "Settings/DSSearchField.h"
#include "Settings/DesignSystem.h"
#include "Settings/SettingsPages.h"
#include "Settings/SettingsSidebar.h"
#include "Settings/SettingsView.h"
#include "support/UiCheck.h"
#include "support/ViewStores.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The stores belong to the fixture, and views and windows are locals of the test bodies, so the
// stores outlive each view built on them.
class MainViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Text widths decide what fits and what is cut, so the font is fixed before a view is laid
        // out.
        UiCheck::pinFont();
        DSAnimation::setEnabled(false);
    }
    // The switch is shared by the whole test program, so it is put back even when a test turned it
    // on itself.
    void TearDown() override { DSAnimation::setEnabled(true); }

    std::unique_ptr<MainView> make()
    {
        // The last three inputs are left empty. The view starts with no parent and belongs to the
        // caller until a window or frame takes it over.
        auto view = std::make_unique<MainView>(MainView::Inputs{s.nav, s.store, s.displays, s.preferences, s.permission,
            s.hotkeys, s.sessions, s.spaceTracker, s.scheduler, s.sim.windows(), {}, {}, {}});
        view->resize(1000, 680);
        return view;
    }

    static void click(QAbstractButton *button) { QTest::mouseClick(button, Qt::LeftButton); }

    // The view in an active main window with the program's menu bar, as the program shows it.
    MainView *inWindow(QMainWindow &window)
    {
        const MainMenu::Menus menus = MainMenu::makeActions({}, &window);
        MainMenu::fill(*window.menuBar(), menus);
        // The actions are attached to the window as well as to the menu bar, so that their
        // shortcuts do not depend on the menus.
        window.addActions(menus.application + menus.edit + menus.window + menus.help);
        // Released because setCentralWidget takes ownership. The returned pointer is therefore
        // valid only as long as the window.
        MainView *view = make().release();
        window.setCentralWidget(view);
        window.show();
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        return view;
    }

    Layout storeOneLayout()
    {
        // One zone over the left half, in fractions of the screen: x 0, y 0, width 0.5, height 1.
        // The layout is returned so that tests can compare its ids with what the view selected.
        const Layout work{
            QUuid::createUuid(), QStringLiteral("Work"), {Zone{QUuid::createUuid(), QRectF(0, 0, 0.5, 1), {}}}, false};
        s.store.setLayouts({work});
        s.store.save();
        return work;
    }

    ViewStores s;
};

} // namespace

TEST_F(MainViewTest, ClickingTheShownSegmentChangesNothing)
{
    auto view = make();
    view->show();
    // Turned on only after showing, so that any movement seen below could come from the click
    // alone.
    DSAnimation::setEnabled(true);
    // Becomes null if the page is deleted, so the comparison below fails when the page was
    // rebuilt, even at the same address.
    const QPointer<QWidget> page = view->page();

    click(view->header()->segment(MainSection::layouts));

    EXPECT_EQ(s.nav.section(), MainSection::layouts);
    EXPECT_EQ(view->page(), page.data());
    EXPECT_FALSE(view->header()->isCapsuleMoving());
    EXPECT_FALSE(view->isTransitionRunning());
    EXPECT_TRUE(view->header()->segment(MainSection::layouts)->isChecked());
}

TEST_F(MainViewTest, ClickingTheOtherSegmentAnimatesAndReplacesThePage)
{
    auto view = make();
    view->show();
    DSAnimation::setEnabled(true);
    const QPointer<QWidget> layoutsPage = view->page();

    click(view->header()->segment(MainSection::settings));

    EXPECT_EQ(s.nav.section(), MainSection::settings);
    // The old page is gone as soon as the click returns, while the transition is still running, so
    // the animation must not need the old widget.
    EXPECT_TRUE(layoutsPage.isNull());
    EXPECT_TRUE(qobject_cast<SettingsView *>(view->page()));
    EXPECT_TRUE(view->header()->isCapsuleMoving());
    EXPECT_TRUE(view->isTransitionRunning());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view->isTransitionRunning() && !view->header()->isCapsuleMoving(); }));
    // The capsule is given in the header's coordinates and the segment's geometry in those of its
    // parent, so the parent's position is added before comparing. This needs the parent to be a
    // direct child of the header.
    EXPECT_TRUE(
        view->header()->capsuleRect().contains(view->header()->segment(MainSection::settings)->geometry().center()
            + view->header()->segment(MainSection::settings)->parentWidget()->pos()));
}

TEST_F(MainViewTest, RoutingFromElsewhereSwitchesAtOnce)
{
    auto view = make();
    view->show();
    DSAnimation::setEnabled(true);
    const QPointer<QWidget> layoutsPage = view->page();

    // The same change as a click on the segment makes, but through the store. Animations are on,
    // so their absence below shows that the route decides and not the setting.
    s.nav.setSection(MainSection::settings);

    EXPECT_TRUE(layoutsPage.isNull());
    EXPECT_TRUE(qobject_cast<SettingsView *>(view->page()));
    EXPECT_FALSE(view->header()->isCapsuleMoving());
    EXPECT_FALSE(view->isTransitionRunning());
    EXPECT_TRUE(view->header()->segment(MainSection::settings)->isChecked());
    EXPECT_FALSE(view->header()->segment(MainSection::layouts)->isChecked());
}

TEST_F(MainViewTest, StatusFollowsTheWindowManager)
{
    auto view = make();
    view->show();
    MainHeader *header = view->header();
    EXPECT_FALSE(header->statusPill()->isVisible());
    EXPECT_TRUE(header->statusFiller()->isVisible());
    // The pill and the filler take turns, and exactly one of them is visible in each state.
    EXPECT_EQ(header->statusFiller()->size(), QSize(132, 1));

    s.setTrusted(false);
    EXPECT_TRUE(header->statusPill()->isVisible());
    EXPECT_FALSE(header->statusFiller()->isVisible());
    EXPECT_EQ(header->statusPill()->text(), "No window manager");
    EXPECT_EQ(header->statusPill()->toolTip(),
        "Paneloom needs a compatible window manager to move windows. See Settings, Permissions.");
    EXPECT_EQ(header->statusPill()->focusPolicy(), Qt::NoFocus);

    s.setTrusted(true);
    EXPECT_FALSE(header->statusPill()->isVisible());
    EXPECT_TRUE(header->statusFiller()->isVisible());
}

TEST_F(MainViewTest, TheCustomAccentColoursTheSelectionCapsule)
{
    auto view = make();
    WindowTint::attach(*view, s.preferences);
    const QColor orange(0xFF, 0x95, 0x00);
    s.preferences.setCustomAccent(orange);
    s.preferences.setUseCustomAccent(true);
    view->show();
    QApplication::processEvents();

    const QRectF capsule = view->header()->capsuleRect();
    // Left of the label, at mid height, where the gradient is close to the full accent.
    const QPoint probe(qRound(capsule.left() + 8), qRound(capsule.center().y()));
    const QColor seen = view->grab().toImage().pixelColor(probe);
    // The accent as a fill that carries the white label: orange, darkened as far as white needs.
    const QColor fill = DS::fillUnderWhiteText(orange);
    // The tolerance of 24 steps per channel leaves room for the gradient at the probed point.
    EXPECT_NEAR(seen.red(), fill.red(), 24);
    EXPECT_NEAR(seen.green(), fill.green(), 24);
    EXPECT_NEAR(seen.blue(), fill.blue(), 24);
    // The tolerance alone could hide a loss of colour; a grey, with red equal to blue, fails here.
    EXPECT_GT(seen.red(), 2 * seen.blue()) << "still orange: " << seen.name().toStdString();

    s.preferences.setUseCustomAccent(false);
    EXPECT_NE(view->palette().color(QPalette::Highlight), orange);
}

TEST_F(MainViewTest, TheWindowKeepsItsMinimumSize)
{
    QMainWindow window;
    auto *view = make().release();
    window.setCentralWidget(view);
    window.show();
    // Below the minimum in both directions, so the window has to refuse the size. The view's own
    // height is checked, without anything the window adds.
    window.resize(600, 400);
    QApplication::processEvents();
    EXPECT_GE(view->width(), 1000);
    EXPECT_GE(view->height(), 660);
}

namespace {

// Buttons of `root` that the window cuts: one reaching past the edge of a widget it lies in (up to
// a scroll area, whose scrolling brings it in), or a push button whose focus ring, drawn around it
// by the window, reaches past `root`.
QStringList cutButtons(QWidget *root)
{
    QStringList cut;
    for (QAbstractButton *button : root->findChildren<QAbstractButton *>()) {
        // Visibility is asked relative to the root, so that buttons on hidden pages are left out
        // but the root itself need not be on screen. Buttons in a window of their own are not cut
        // by this one.
        if (!button->isVisibleTo(root) || button->window() != root->window())
            continue;
        const QString name = QStringLiteral("\"%1\" (%2)").arg(button->text(), button->accessibleName());
        bool scrolls = false;
        // Climbs from the parent up to and including the root. The first widget that cuts the
        // button ends the climb, so a button is listed once for its edges.
        for (QWidget *outer = button->parentWidget(); outer && outer != root->parentWidget(); outer = outer->parentWidget()) {
            // The second test catches the viewport, whose parent is the scroll area. It has to
            // come before the edge check, since a button scrolled out of sight lies outside the
            // viewport without being lost.
            if (qobject_cast<QAbstractScrollArea *>(outer) || qobject_cast<QAbstractScrollArea *>(outer->parentWidget())) {
                scrolls = true;
                break;
            }
            // The button's rectangle in the coordinates of the widget being checked. A button 80
            // wide at x 950 in a widget 1000 wide reaches pixel 1029 and counts as cut.
            const QRect within(button->mapTo(outer, QPoint(0, 0)), button->size());
            if (!outer->rect().contains(within)) {
                cut << name + QStringLiteral(" past ") + QString::fromLatin1(outer->metaObject()->className());
                break;
            }
        }
        // Rounded up, so that a ring covering part of a pixel needs all of it: 2.5 would count as
        // 3.
        const int ring = int(std::ceil(DS::focusRingOutset));
        const QRect withRing = QRect(button->mapTo(root, QPoint(0, 0)), button->size()).adjusted(-ring, -ring, ring, ring);
        // Only the root can cut the ring, as the window draws it. Buttons that cannot take the
        // focus never show one.
        if (!scrolls && qobject_cast<QPushButton *>(button) && button->focusPolicy() != Qt::NoFocus
            && !root->rect().contains(withRing))
            cut << name + QStringLiteral(": its focus ring");
    }
    return cut;
}

} // namespace

// At the least size the window allows, with its menu bar, every page is whole: the editor's
// footer with "Done" and its ring, and every settings section.
TEST_F(MainViewTest, EveryPageIsWholeAtTheWindowsMinimumSize)
{
    storeOneLayout();
    QMainWindow window;
    MainView *view = inWindow(window);
    // Far below any minimum, so the layout settles on the least size it allows. The exact size is
    // asserted next, because the checks prove nothing about the minimum at a larger one.
    window.resize(1, 1);
    QApplication::processEvents();
    ASSERT_EQ(view->size(), QSize(1000, 660)) << "the least size the window allows";
    EXPECT_EQ(cutButtons(view).join(u'\n').toStdString(), "") << "Layouts";
    for (SettingsSection section : SettingsSections::allCases()) {
        // The section is chosen before the page, so the first round opens the settings directly on
        // it. Later rounds find the settings already shown and change just the section.
        s.nav.setSettingsSection(section);
        s.nav.setSection(MainSection::settings);
        QApplication::processEvents();
        EXPECT_EQ(cutButtons(view).join(u'\n').toStdString(), "") << SettingsSections::rawValue(section).toStdString();
    }
}

TEST_F(MainViewTest, SegmentsAreNamedRadioButtonsReachedByTab)
{
    auto view = make();
    view->show();
    for (MainSection section : MainSections::allCases()) {
        QAbstractButton *segment = view->header()->segment(section);
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(segment);
        ASSERT_TRUE(accessible);
        EXPECT_EQ(accessible->role(), QAccessible::RadioButton);
        EXPECT_EQ(accessible->text(QAccessible::Name), MainSections::title(section));
        EXPECT_EQ(accessible->state().checked, section == s.nav.section());
    }
    // Brings the status pill into view, so that it is covered by the checks in both schemes.
    s.setTrusted(false);
    for (auto scheme : {Appearance::Scheme::Light, Appearance::Scheme::Dark}) {
        UiCheck::applyScheme(view.get(), scheme);
        EXPECT_EQ(UiCheck::allFaults(view.get()), QStringList());
    }
    // Tab walks from one segment to the other, not only to the checked one.
    view->header()->segment(MainSection::layouts)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), view->header()->segment(MainSection::settings));
}

TEST_F(MainViewTest, Screenshots)
{
    {
        auto view = make();
        UiCheck::screenshot(view.get(), QSize(1000, 680), QStringLiteral("main-layouts"));
    }
    {
        s.nav.setSection(MainSection::settings);
        s.setTrusted(false);
        auto view = make();
        UiCheck::screenshot(view.get(), QSize(1000, 680), QStringLiteral("main-settings-untrusted"));
    }
    {
        s.setTrusted(true);
        s.nav.setSection(MainSection::layouts);
        s.preferences.setCustomAccent(QColor(0xFF, 0x95, 0x00));
        s.preferences.setUseCustomAccent(true);
        // The scheme is set on a surrounding widget, as the application palette would be; the
        // tint adds only the accent.
        QWidget frame;
        // The frame becomes the owner through setParent, so the view is released here and deleted
        // with the frame.
        auto *view = make().release();
        view->setParent(&frame);
        WindowTint::attach(*view, s.preferences);
        frame.resize(1000, 680);
        view->setGeometry(0, 0, 1000, 680);
        UiCheck::screenshot(&frame, QSize(1000, 680), QStringLiteral("main-accent-orange"));
    }
}

TEST_F(MainViewTest, KeyEquivalentsOfTheShownPageActWhileTheFocusIsInTheHeader)
{
    const Layout work = storeOneLayout();
    const Layout renamed{work.id, QStringLiteral("Renamed"), work.zones, false};
    // Set anew for each case, as each has its own window. The helpers below capture it by
    // reference and ask for the page at the time of the call, so they must not run before the
    // first window exists.
    MainView *view = nullptr;
    const auto editor = [&] { return qobject_cast<LayoutEditorView *>(view->page()); };
    const auto settings = [&] { return qobject_cast<SettingsView *>(view->page()); };
    const auto storedName = [&] { return s.store.layouts().value(0).name; };
    struct Case
    {
        const char *name;
        MainSection page;
        QKeyCombination chord;
        std::function<void()> prepare;
        std::function<bool()> acted;
    };
    const QList<Case> cases = {
        {"undo", MainSection::layouts, Qt::CTRL | Qt::Key_Z,
            [&] {
                // The snapshot keeps the old name, and the rename then goes straight to the store.
                // Undo has to bring "Work" back.
                editor()->state().snapshotBeforeChange();
                s.store.upsert(renamed);
            },
            [&] { return storedName() == work.name; }},
        {"redo", MainSection::layouts, Qt::CTRL | Qt::SHIFT | Qt::Key_Z,
            [&] {
                editor()->state().snapshotBeforeChange();
                s.store.upsert(renamed);
                // Redo needs a step that was undone, so the name is "Work" again before the key is
                // pressed and "Renamed" after it.
                editor()->state().performUndo();
            },
            [&] { return storedName() == renamed.name; }},
        {"export the selected layout", MainSection::layouts, Qt::CTRL | Qt::SHIFT | Qt::Key_E, {},
            [&] { return editor()->state().exportTarget() == ExportTarget::selected; }},
        {"import", MainSection::layouts, Qt::CTRL | Qt::SHIFT | Qt::Key_I, {},
            [&] { return editor()->state().isImporting(); }},
        {"search the settings", MainSection::settings, Qt::CTRL | Qt::Key_F, {},
            [&] {
                return settings() && QApplication::focusWidget() == settings()->sidebar()->searchField()->lineEdit();
            }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes the rename of an earlier case, which would otherwise leave the next one with the
        // wrong starting name.
        s.store.setLayouts({work});
        s.nav.setSection(c.page);
        QMainWindow window;
        view = inWindow(window);
        if (c.prepare)
            c.prepare();
        // A condition that already holds would let the case pass without the key doing anything.
        ASSERT_FALSE(c.acted());
        // Where the focus stays after the page was chosen in the header (Ctrl+, or a click).
        QAbstractButton *segment = view->header()->segment(c.page);
        segment->setFocus(Qt::OtherFocusReason);
        // The key is sent to the header's segment, outside the page, so it acts only if the page's
        // shortcuts reach across the window.
        QTest::keyClick(segment, c.chord.key(), c.chord.keyboardModifiers());
        EXPECT_TRUE(c.acted());
    }
}

TEST_F(MainViewTest, ClosingTheWindowEndsThePageAndTheNextShowingStartsAfresh)
{
    const Layout work = storeOneLayout();
    const Layout other{QUuid::createUuid(), QStringLiteral("Other"), {}, false};
    s.store.setLayouts({work, other});
    QMainWindow window;
    MainView *view = inWindow(window);
    auto *editor = qobject_cast<LayoutEditorView *>(view->page());
    ASSERT_TRUE(editor);
    editor->state().setSelectedLayoutID(work.id);
    editor->state().setSelectedZoneID(work.zones[0].id);
    editor->state().snapshotBeforeChange();
    s.store.upsert(Layout{work.id, QStringLiteral("Renamed"), work.zones, false});
    // Another layout is selected last, so that finding the first one selected after reopening
    // shows a fresh choice and not a remembered one.
    editor->state().setSelectedLayoutID(other.id);
    ASSERT_TRUE(editor->state().canUndo());
    const QPointer<QWidget> closedPage = editor;

    // Closing hides the window, which lives on the stack, and keeps its view. That is why the same
    // view pointer can be asked for its new page afterwards.
    window.close();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    EXPECT_TRUE(closedPage.isNull());
    editor = qobject_cast<LayoutEditorView *>(view->page());
    ASSERT_TRUE(editor);
    EXPECT_FALSE(editor->state().canUndo());
    // The first stored layout is selected again, but not the zone chosen before closing.
    EXPECT_EQ(editor->state().selectedLayoutID(), work.id);
    EXPECT_EQ(editor->state().selectedZoneID(), std::nullopt);
}

namespace {

QString describe(const QWidget *w)
{
    return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName());
}

} // namespace

TEST_F(MainViewTest, TheWindowOpensOnThePageAndEveryTabStopIsNamedAndReadsAsFocused)
{
    storeOneLayout();
    DSButtonAccessible::installFactory();
    for (MainSection section : MainSections::allCases()) {
        SCOPED_TRACE(MainSections::rawValue(section).toStdString());
        s.nav.setSection(section);
        QMainWindow window;
        MainView *view = inWindow(window);
        QWidget *start = QApplication::focusWidget();
        ASSERT_TRUE(start);
        // The focus has to start inside the page, not on a header segment, which would also be a
        // valid tab stop.
        EXPECT_TRUE(view->page()->isAncestorOf(start)) << describe(start).toStdString();

        // Once around the Tab chain.
        QStringList faults;
        QWidget *stop = start;
        // The limit ends the walk if the chain runs into a loop that leaves out the starting
        // widget. The comparison after the loop then fails, as it does when the focus is lost.
        for (int steps = 0; steps < 200; ++steps) {
            QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(stop);
            // Faults are collected and not asserted, so that one walk reports every bad stop. A
            // stop without a name is not checked for focus.
            if (!accessible || accessible->text(QAccessible::Name).trimmed().isEmpty())
                faults << describe(stop) + QStringLiteral(" has no name");
            else if (!accessible->state().focused)
                faults << describe(stop) + QStringLiteral(" does not read as focused");
            QTest::keyClick(stop, Qt::Key_Tab);
            stop = QApplication::focusWidget();
            if (!stop || stop == start)
                break;
        }
        EXPECT_EQ(stop, start) << "the Tab chain does not come round";
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    }
}
