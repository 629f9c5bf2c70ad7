/*
 * Drives the editor page in an active main window with keys, clicks and dialog answers, and reads
 * the results from the store, the page's state and the widgets. The menu bar's actions and the
 * page's shortcuts live in the same window, so a chord claimed by both makes Qt print a warning,
 * which a message handler collects for the tests to check. Each call of page builds a new window,
 * after which references to the former page, its state and its widgets are dead. Where a test
 * undoes an edit of its own, it takes a snapshot before it writes to the store.
 */
#include "EditorFixture.h"

#include "App/MainMenu.h"
#include "Editor/ApplyBar.h"
#include "Editor/LayoutCanvas.h"
#include "Editor/LayoutDetailHeader.h"
#include "Editor/LayoutEditorView.h"
#include "Editor/TemplatesBar.h"
#include "Editor/ZoneInspector.h"
#include "Settings/DSMessage.h"
#include "support/UiCheck.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace {

// Fails the test on Qt's report of two actions sharing a chord (both then stay dead).
QStringList ambiguities;
// Qt takes a plain function here, with no room for a context, so the hits go into a variable
// outside the fixture. Messages that do not match are dropped and not passed on to the previous
// handler.
void catchAmbiguity(QtMsgType, const QMessageLogContext &, const QString &message)
{
    if (message.contains(QStringLiteral("Ambiguous shortcut")))
        ambiguities.append(message);
}

} // namespace

// The page in a main window with the program's real menu bar, beside a button outside it.
class EditorPage : public EditorFixture
{
protected:
    EditorPage()
    {
        UiCheck::pinFont();
        // The list outlives a single test; without this, one test's clash would fail the next one
        // too.
        ambiguities.clear();
        previous = qInstallMessageHandler(catchAmbiguity);
    }
    ~EditorPage() override
    {
        // The window and its page go while the handler is still in place, so messages from their
        // teardown reach it as well. The fixture's store, displays and scheduler, which the page
        // uses, are destroyed later still.
        window.reset();
        qInstallMessageHandler(previous);
    }

    // Returns a reference to a page that the window owns through its central widget. It is valid
    // until the next call or until the window is reset.
    LayoutEditorView &page(const QList<Layout> &layouts)
    {
        store->setLayouts(layouts);
        store->save();
        // The assignment destroys the former window with its page before the new page is built, so
        // two pages never compete for the same chords.
        window = std::make_unique<QMainWindow>();
        const MainMenu::Menus menus = MainMenu::makeActions({}, window.get());
        MainMenu::fill(*window->menuBar(), menus);
        // The actions sit on the window as well as in the menus, so their chords are live across
        // the window and a clash with the page's chords comes to light.
        window->addActions(menus.application + menus.edit + menus.window + menus.help);
        auto *central = new QWidget(window.get());
        auto *column = new QVBoxLayout(central);
        outside = new QPushButton(QStringLiteral("Outside"), central);
        view = new LayoutEditorView(*store, *displays, scheduler, {}, central);
        column->addWidget(outside);
        column->addWidget(view);
        window->setCentralWidget(central);
        window->resize(1100, 760);
        window->show();
        QApplication::setActiveWindow(window.get());
        // Keyboard focus and window shortcuts need the active window, so being exposed is not
        // enough here.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return *view;
    }

    // Sends the key to the widget that really holds the focus afterwards, because a widget may
    // hand the focus on to a proxy or not take it at all.
    void chord(QWidget *focus, Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        focus->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }

    QtMessageHandler previous = nullptr;
    std::unique_ptr<QMainWindow> window;
    // This button and the view belong to the window's widget tree, so both pointers dangle once
    // the window is reset.
    QPushButton *outside = nullptr;
    LayoutEditorView *view = nullptr;
};

TEST_F(EditorPage, UndoAndRedoChordsReachThePageWhereverTheFocusIs)
{
    Layout l = layout(QStringLiteral("Work"), {QRectF(0, 0, 0.5, 1)});
    LayoutEditorView &p = page({l});
    LayoutEditorState &s = p.state();
    const QList<QWidget *> focusPlaces = {p.canvas(), p.layoutList(), outside};
    for (QWidget *focus : focusPlaces) {
        SCOPED_TRACE(focus->objectName().toStdString());
        s.snapshotBeforeChange();
        // The same id makes this a replacement of the stored layout and not a second one.
        store->upsert(Layout{l.id, QStringLiteral("Renamed"), l.zones, false});
        ASSERT_EQ(layouts()[0].name, QStringLiteral("Renamed"));
        chord(focus, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(layouts()[0].name, QStringLiteral("Work"));
        chord(focus, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(layouts()[0].name, QStringLiteral("Renamed"));
        // Undoes the redo, so the next place starts from the name Work again. The snapshot of the
        // next pass then empties what is left to redo.
        chord(focus, Qt::Key_Z, Qt::ControlModifier);
    }
    EXPECT_TRUE(ambiguities.isEmpty()) << ambiguities.join(QLatin1Char('\n')).toStdString();
}

TEST_F(EditorPage, ExportNeedsACurrentLayoutAndImportOpensTheImporter)
{
    LayoutEditorView &p = page({layout(QStringLiteral("Work"))});
    LayoutEditorState &s = p.state();
    s.setSelectedLayoutID(std::nullopt);
    // (The list would select its first row on taking the focus.)
    chord(&p, Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(s.exportTarget());
    chord(&p, Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(s.isImporting());
    // The importer is window-modal and holds the page's chords: a fresh page goes on.
    LayoutEditorView &q = page({layout(QStringLiteral("Work"))});
    q.state().setSelectedLayoutID(layouts()[0].id);
    chord(q.layoutList(), Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(q.state().exportTarget(), ExportTarget::selected);
    EXPECT_TRUE(ambiguities.isEmpty()) << ambiguities.join(QLatin1Char('\n')).toStdString();
}

TEST_F(EditorPage, KeysOnTheFocusedCanvasNudgeAndDeleteTheSelectedZone)
{
    Layout l = layout(QStringLiteral("Work"), {QRectF(0.2, 0.2, 0.3, 0.3), QRectF(0.6, 0, 0.4, 1)});
    LayoutEditorView &p = page({l});
    LayoutEditorState &s = p.state();
    s.setSelectedZoneID(l.zones[0].id);
    s.setSnapToGrid(true); // a nudge is then a whole cell: 1/12
    // 0.2 is 2.4 cells of 1/12. The nudge ends on a grid line, at 3/12, and not at 0.2 + 1/12,
    // which would be 3.4/12.
    chord(p.canvas(), Qt::Key_Right, Qt::NoModifier);
    EXPECT_NEAR(layouts()[0].zones[0].rect.x(), 3.0 / 12, 1e-9);
    // The last argument marks the event as auto-repeat. QTest::keyClick has no way to say that, so
    // the event is built by hand.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(p.canvas(), &repeat);
    EXPECT_NEAR(layouts()[0].zones[0].rect.x(), 4.0 / 12, 1e-9); // each repeat of a held key nudges
    // With Alt the arrow changes the width: the zone began 0.3 wide, or 3.6 cells, and ends at a
    // whole 5 cells.
    chord(p.canvas(), Qt::Key_Right, Qt::AltModifier);
    EXPECT_NEAR(layouts()[0].zones[0].rect.width(), 5.0 / 12, 1e-9);
    // Deleting the selected zone also leaves no zone selected, which the last step relies on.
    chord(p.canvas(), Qt::Key_Backspace, Qt::NoModifier);
    EXPECT_EQ(layouts()[0].zones.size(), 1);
    // Nothing selected: the key is not accepted and goes on to the window.
    QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    // QApplication offers a key event that a widget does not accept to its parents in turn, so it
    // comes back unaccepted only if none of them took it.
    QApplication::sendEvent(p.canvas(), &left);
    EXPECT_FALSE(left.isAccepted());
}

TEST_F(EditorPage, RenameAlertsCommitTheirDraftAndCloseWithTheirTarget)
{
    Layout l = layout(QStringLiteral("Work"), {QRectF(0, 0, 0.5, 1)});
    LayoutEditorView &p = page({l});
    LayoutEditorState &s = p.state();
    s.setRenameDraft(QStringLiteral("Work"));
    // Setting the target opens the alert at once, without a further call, so the draft is put in
    // place first.
    s.setLayoutRenameTarget(l.id);
    QDialog *alert = p.openAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->windowTitle(), QStringLiteral("Rename Layout"));
    auto *field = alert->findChild<QLineEdit *>();
    ASSERT_TRUE(field);
    EXPECT_EQ(field->placeholderText(), QStringLiteral("Name"));
    field->setText(QStringLiteral("  Focus "));
    alert->accept();
    EXPECT_EQ(layouts()[0].name, QStringLiteral("Focus"));
    EXPECT_FALSE(s.layoutRenameTarget());
    // The page's alert follows the target: once the commit has cleared the target, there is none.
    EXPECT_FALSE(p.openAlert());

    // Cancelling clears the target and changes nothing.
    s.setZoneRenameTarget(LayoutEditorState::ZoneRenameTarget{0, l.zones[0].id});
    ASSERT_TRUE(p.openAlert());
    EXPECT_EQ(p.openAlert()->windowTitle(), QStringLiteral("Rename Zone"));
    p.openAlert()->reject();
    EXPECT_FALSE(s.zoneRenameTarget());
    EXPECT_EQ(layouts()[0].zones[0].name, std::nullopt);

    // The import error shows its text as it stands; closing clears it.
    s.setImportErrorMessage(QStringLiteral("<b>bad</b> file"));
    // openAlert returns whichever dialog is open; the cast makes sure that this one is the message
    // box and not a rename dialog.
    auto *box = qobject_cast<DSMessage *>(p.openAlert());
    ASSERT_TRUE(box);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Couldn't import layouts"));
    EXPECT_EQ(box->text(), QStringLiteral("<b>bad</b> file"));
    box->reject();
    EXPECT_FALSE(s.importErrorMessage());
}

TEST_F(EditorPage, EveryControlIsNamedAndReachableAndNothingIsCutOff)
{
    Layout l = Layout::threeColumns();
    // Tags can turn a Qt label into rich text and an ampersand can become a mnemonic, so the
    // second layout's name is an awkward one to display.
    LayoutEditorView &p = page({l, layout(QStringLiteral("<b>Bold</b> & co"))});
    // Without a selected zone the inspector shows just its hint, and its controls would escape the
    // check.
    p.state().setSelectedZoneID(l.zones[0].id);
    EXPECT_EQ(UiCheck::allFaults(&p), QStringList());
    window.reset();
    // Built without a parent, so the picture holds the page alone, without the menu bar or the
    // outside button. The first window was reset before, which leaves p dead.
    LayoutEditorView alone(*store, *displays, scheduler, {});
    UiCheck::screenshot(&alone, QSize(1100, 700), QStringLiteral("editor-page"));
}

TEST_F(EditorPage, DoneAndReturnCloseTheWindowAndTheDetailFollowsTheSelection)
{
    LayoutEditorView &p = page({Layout::threeColumns()});
    ASSERT_TRUE(p.applyBar()->isVisible());
    EXPECT_TRUE(p.templatesBar()->isVisible());
    EXPECT_FALSE(p.emptyState()->isVisible());
    QTest::mouseClick(p.applyBar()->doneButton(), Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());

    // Closing only hid the window, since the fixture still owns it, so the same page can be shown
    // again.
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // Return on the canvas presses Done; a text field keeps its Return.
    auto *field = new QLineEdit(&p);
    // A child added to a visible parent stays hidden until it is shown, and a hidden field could
    // not take the focus.
    field->show();
    chord(field, Qt::Key_Return, Qt::NoModifier);
    EXPECT_TRUE(window->isVisible());
    delete field;
    chord(p.canvas(), Qt::Key_Return, Qt::NoModifier);
    EXPECT_FALSE(window->isVisible());

    // Nothing selected: the empty state in place of the detail.
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    p.state().setSelectedLayoutID(std::nullopt);
    // isVisible is false for any child of a hidden window, which is why the window had to be shown
    // again first.
    EXPECT_TRUE(p.emptyState()->isVisible());
    EXPECT_FALSE(p.applyBar()->isVisible());
}

TEST_F(EditorPage, ReturnInTheNameFieldGivesTheFocusBackToTheCanvasSoUndoTakesTheNextZoneEdit)
{
    Layout l = layout(QStringLiteral("Work"), {QRectF(0.2, 0.2, 0.3, 0.3)});
    LayoutEditorView &p = page({l});
    LayoutEditorState &s = p.state();
    QLineEdit *name = p.header()->nameField();
    name->setFocus(Qt::MouseFocusReason);
    // A line edit does not select its text when the focus comes by mouse. Without this the typed
    // letters would be added to Work instead of replacing it.
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Focus"));
    QTest::keyClick(name, Qt::Key_Return);
    // The focus may move only after the event loop has run, so the test waits for it instead of
    // checking once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == p.canvas(); }));
    EXPECT_TRUE(window->isVisible()) << "the Return of the rename pressed Done";
    ASSERT_EQ(layouts()[0].name, QStringLiteral("Focus"));

    // A zone edit from the inspector or a drag leaves the focus where it is.
    s.snapshotBeforeChange();
    // The snapshot above was taken after the rename, so undoing this edit brings back the
    // rectangle and keeps the name Focus.
    store->upsert(Layout{l.id, QStringLiteral("Focus"), {Zone{l.zones[0].id, QRectF(0, 0, 1, 1), {}}}, false});
    // Sent to whatever has the focus. Were that still the name field, the chord could undo its
    // typing and leave the zone as it is.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(layouts()[0].zones[0].rect, QRectF(0.2, 0.2, 0.3, 0.3));
    EXPECT_EQ(layouts()[0].name, QStringLiteral("Focus"));
}

TEST_F(EditorPage, SelectingAndDeselectingZonesMovesNeitherTheCanvasNorAnyZone)
{
    // Wide enough for the inspector's single row, and so narrow that a selection takes two rows
    // (the hint takes one either way); zone names short, absent and longer than the row shows.
    struct Case
    {
        const char *name;
        QSize window;
        // What the inspector should show while a zone is selected. With none selected it is the
        // hint at both sizes.
        ZoneInspector::Arrangement arrangement;
    };
    const Case cases[] = {
        {"wide window", QSize(1700, 900), ZoneInspector::Arrangement::singleRow},
        {"narrow window", QSize(1000, 760), ZoneInspector::Arrangement::twoRows},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Layout l = layout(
            QStringLiteral("Work"), {QRectF(0, 0, 0.5, 1), QRectF(0.5, 0, 0.5, 0.5), QRectF(0.5, 0.5, 0.5, 0.5)});
        l.zones[1].name = QStringLiteral("Web");
        l.zones[2].name = QStringLiteral("A zone whose name is longer than any inspector row shows");
        LayoutEditorView &p = page({l});
        // page has already shown the window at its own size, so this is a resize of a live window,
        // and the first call of placed settles it.
        window->resize(c.window);
        LayoutEditorState &s = p.state();
        LayoutCanvas *canvas = p.canvas();
        // Where the canvas and each zone are on the window once every layout has been placed.
        const auto placed = [&] {
            // Layouts are recomputed through posted events. If they were not sent before the
            // positions are read, the old geometry would be compared with itself and the test
            // would pass for the wrong reason.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCoreApplication::processEvents();
            const auto text = [](const QRectF &r) {
                // arg writes six significant digits, so rounding noise beyond them does not count
                // as movement.
                return QStringLiteral("(%1, %2, %3 × %4) ").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
            };
            QString rects
                = QStringLiteral("canvas ") + text(QRect(canvas->mapTo(window.get(), QPoint()), canvas->size()));
            // The zones come from the store and not from l, so a selection that altered a
            // rectangle would show up too. Zone frames are relative to the canvas and are shifted
            // by its place in the window.
            for (const Zone &z : layouts()[0].zones)
                rects += text(canvas->zoneFrame(z).translated(canvas->mapTo(window.get(), QPoint())));
            return rects.toStdString();
        };
        const std::string unselected = placed();
        ASSERT_TRUE(canvas->isVisible());
        for (const Zone &z : l.zones) {
            SCOPED_TRACE(z.name.value_or(QStringLiteral("(no name)")).toStdString());
            // Zones are selected one after another with nothing deselected in between, so going
            // from one zone to the next is covered as well as the first selection.
            s.setSelectedZoneID(z.id);
            EXPECT_EQ(placed(), unselected);
            EXPECT_EQ(p.inspector()->arrangement(), c.arrangement);
        }
        s.setSelectedZoneID(std::nullopt);
        EXPECT_EQ(placed(), unselected);
        EXPECT_EQ(p.inspector()->arrangement(), ZoneInspector::Arrangement::hint);
    }
}
