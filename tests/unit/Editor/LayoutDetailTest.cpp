/*
 * Drives the header, the title field and the toolbar of the layout page with clicks and keys, and
 * checks that the widgets, the editor state and the store agree. Most tests first call editor() or
 * toolbar(), which put the layouts into the store, build a new state and set the save count to 0,
 * so later saves can be counted exactly. Delayed saves run on the fake scheduler and come when a
 * test advances it. The closing tests take screenshots, and the last one reads colours and text
 * position from the pixels.
 */
#include "EditorFixture.h"

#include "Editor/GridStepper.h"
#include "Editor/HeaderIconButton.h"
#include "Editor/LayoutCanvas.h"
#include "Editor/LayoutDetailHeader.h"
#include "Editor/LayoutDetailToolbar.h"
#include "Editor/LayoutTitleField.h"
#include "Editor/LayoutEditorView.h"
#include "Settings/DesignStyle.h"
#include "Settings/DesignSystem.h"
#include "support/UiCheck.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <chrono>

using namespace std::chrono_literals;

TEST(PreviewAspects, LabelsKeepTheirSpacingInCaseOrder)
{
    QStringList labels;
    for (PreviewAspect aspect : PreviewAspects::all())
        labels.append(PreviewAspects::label(aspect));
    // Both the order and the runs of spaces are compared exactly. The square-aspect test below
    // also expects "1 : 1" at index 7 of the picker, which is its place in this list.
    EXPECT_EQ(labels,
        (QStringList{QStringLiteral("Match display"), QStringLiteral("16 : 10  (laptop)"),
            QStringLiteral("16 : 9   (1080p / 4K)"), QStringLiteral("21 : 9   (ultrawide)"),
            QStringLiteral("32 : 9   (super-ultrawide)"), QStringLiteral("4 : 3"), QStringLiteral("3 : 2"),
            QStringLiteral("1 : 1")}));
}

// Three displays, "Studio" (1), "Side" (2) and "Top" (3); previews are recorded.
class Detail : public EditorFixture
{
protected:
    // Holds the callback's arguments by value, so they can be checked after the call has returned.
    struct Preview
    {
        Layout layout;
        Screen screen;
    };

    // The base constructor has already built `displays` with "Studio" alone, so the two screens
    // added here need the refresh to be seen.
    Detail()
    {
        UiCheck::pinFont();
        sim.addScreen(QRectF(1440, 0, 1920, 1080), std::nullopt, QStringLiteral("Side"));
        sim.addScreen(QRectF(3360, 0, 1280, 1024), std::nullopt, QStringLiteral("Top"));
        displays->refresh();
    }

    // Display numbers count from 1 and the list from 0: uuid(2) is screens()[1], "Side". The
    // number must belong to a connected display.
    QString uuid(int displayNumber) const { return *displays->screens()[displayNumber - 1].displayUUID; }

    // Builds a new state before the toolbar that refers to it. Bindings belong after this call,
    // since saves made earlier are wiped from the count.
    LayoutDetailToolbar &toolbar(const QList<Layout> &layouts, bool withCallback = true)
    {
        editor(layouts);
        // Stays empty when withCallback is false, which the toolbar takes as having no preview to
        // offer.
        LayoutDetailToolbar::PreviewLayout record;
        if (withCallback)
            record = [this](const Layout &l, const Screen &s) { previews.append({l, s}); };
        bar = std::make_unique<LayoutDetailToolbar>(*state, record);
        bar->resize(900, 50);
        bar->show();
        // The visibility and geometry checks need a toolbar that is really on screen. EXPECT is
        // used because a function returning a reference cannot contain ASSERT.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(bar.get()));
        return *bar;
    }

    QList<Preview> previews;
    // As a member of the derived class it is destroyed before the base's `state`, to which it
    // holds a reference.
    std::unique_ptr<LayoutDetailToolbar> bar;
};

TEST_F(Detail, UndoAndRedoFollowTheirStacksAndTheMenuNamesTheLayout)
{
    LayoutEditorState &s = editor({layout(QStringLiteral("Focus & Flow"), {QRectF(0, 0, 1, 1)})});
    LayoutDetailHeader header(s);
    EXPECT_FALSE(header.undoButton()->isEnabled());
    EXPECT_FALSE(header.redoButton()->isEnabled());
    // Takes the layout from one zone to two as one undoable step. Undo empties that stack and
    // fills the redo one, and the redo below brings back the second zone.
    s.addZone(0);
    EXPECT_TRUE(header.undoButton()->isEnabled());
    EXPECT_FALSE(header.redoButton()->isEnabled());
    header.undoButton()->click();
    EXPECT_FALSE(header.undoButton()->isEnabled());
    EXPECT_TRUE(header.redoButton()->isEnabled());
    header.redoButton()->click();
    EXPECT_EQ(layouts()[0].zones.size(), 2);

    EXPECT_EQ(header.undoButton()->toolTip(), QStringLiteral("Undo (Ctrl+Z)"));
    EXPECT_EQ(header.redoButton()->toolTip(), QStringLiteral("Redo (Ctrl+Shift+Z)"));
    EXPECT_EQ(header.exchangeButton()->toolTip(),
        QStringLiteral("Import / export layouts (Ctrl+Shift+E export, Ctrl+Shift+I import)"));
    EXPECT_EQ(header.exchangeButton()->accessibleName(), QStringLiteral("Import or export layouts"));
    const QList<QAction *> items = header.exchangeMenu()->actions();
    ASSERT_EQ(items.size(), 4);
    // A single & in an action's text marks a shortcut letter and is not shown, so the one in the
    // layout's name must be doubled.
    EXPECT_EQ(items[0]->text(), QStringLiteral("Export “Focus && Flow”…"));
    EXPECT_EQ(items[1]->text(), QStringLiteral("Export All Layouts…"));
    EXPECT_TRUE(items[2]->isSeparator());
    EXPECT_EQ(items[3]->text(), QStringLiteral("Import Layouts…"));
    // Triggering an item leaves a request in the editor state, which can be checked here without a
    // file dialog.
    items[0]->trigger();
    EXPECT_EQ(s.exportTarget(), ExportTarget::selected);
    items[1]->trigger();
    EXPECT_EQ(s.exportTarget(), ExportTarget::all);
    items[3]->trigger();
    EXPECT_TRUE(s.isImporting());
}

TEST_F(Detail, TypingTheNameStoresEachKeyAtOnceAndSavesOnceItPauses)
{
    LayoutEditorState &s = editor({layout(QStringLiteral("L"))});
    QWidget window;
    auto *header = new LayoutDetailHeader(s, &window);
    auto *other = new QLineEdit(&window);
    other->move(0, 100);
    window.show();
    // Keyboard focus and the focus changes tested below need an active window.
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QLineEdit *name = header->nameField();
    name->setFocus();
    // With the old name selected the first key replaces it, so after one key the stored name is
    // "D" and not "LD".
    name->selectAll();
    const QString typed = QStringLiteral("Deep Work!");
    ASSERT_EQ(typed.size(), 10);
    for (int i = 0; i < typed.size(); ++i) {
        QTest::keyClick(name, typed[i].toLatin1());
        EXPECT_EQ(layouts()[0].name, typed.left(i + 1));
        // Each key comes before the save delay has run out and starts it again, so a full second
        // passes without a save. The later 300 ms make 400 ms since the last key, which is enough.
        scheduler.advance(100ms); // typing faster than the pause that saves
    }
    EXPECT_EQ(saves, 0);
    // Renaming adds no undo step.
    EXPECT_EQ(s.history().undoCount(), 0);
    scheduler.advance(300ms);
    EXPECT_EQ(saves, 1);
    // A second store reads the same file, which shows that the name reached the disk and not just
    // the memory of the first store.
    LayoutStore reread(store->fileURL());
    EXPECT_EQ(reread.layouts()[0].name, typed);

    // Focus leaving the field saves at once; so does Return.
    QTest::keyClick(name, Qt::Key_Backspace);
    other->setFocus();
    EXPECT_EQ(saves, 2);
    // Time for the delayed save to come as well: the save on losing focus must have replaced it,
    // or the count would go to 3.
    scheduler.advance(1s);
    EXPECT_EQ(saves, 2);
    name->setFocus();
    QTest::keyClick(name, 'x');
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(saves, 3);
    // A name typed just before the page goes away is saved with it.
    QTest::keyClick(name, 'y');
    window.hide();
    // Ends the state without moving the clock, so the last key's save cannot come from the delay.
    // `s` refers to a destroyed object from here on, and the checks below use the store.
    state.reset();
    EXPECT_EQ(saves, 4);
    EXPECT_EQ(LayoutStore(store->fileURL()).layouts()[0].name, QStringLiteral("Deep Workxy"));
}

TEST_F(Detail, ThePreviewControlFollowsTheConnectedBoundDisplays)
{
    const Layout l = layout(QStringLiteral("L"), {QRectF(0, 0, 0.5, 1)});
    LayoutDetailToolbar &t = toolbar({l});
    EXPECT_FALSE(t.previewControl()); // bound nowhere

    store->bind(uuid(2), l.id);
    // previewControl() is null while no connected display is bound to the layout, so it is asked
    // for again after each change instead of being kept.
    ASSERT_TRUE(t.previewControl());
    EXPECT_EQ(t.previewControl()->text(), QStringLiteral("Preview on Display 2"));
    // With a single target the control is a plain button and a click previews at once; the menu
    // appears from two targets on.
    EXPECT_FALSE(t.previewControl()->menu());
    t.previewControl()->click();
    ASSERT_EQ(previews.size(), 1);
    EXPECT_EQ(previews[0].layout, l);
    EXPECT_EQ(previews[0].screen.name, QStringLiteral("Side"));
    EXPECT_EQ(saves, 1); // the binding's; the preview stores nothing
    EXPECT_EQ(state->history().undoCount(), 0);

    // Bound to 3, then to 1: the menu lists them by display number.
    store->setBindings({DisplayBinding{uuid(3), l.id}, DisplayBinding{uuid(1), l.id}});
    EXPECT_EQ(state->boundScreens(l.id).size(), 2);
    ASSERT_TRUE(t.previewControl());
    EXPECT_EQ(t.previewControl()->text(), QStringLiteral("Preview on display"));
    ASSERT_EQ(t.previewControl()->menu(), t.previewMenu());
    const QList<QAction *> items = t.previewMenu()->actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->text(), QStringLiteral("Display 1 — Studio"));
    EXPECT_EQ(items[1]->text(), QStringLiteral("Display 3 — Top"));
    items[1]->trigger();
    EXPECT_EQ(previews.last().screen.name, QStringLiteral("Top"));

    // A binding whose display is away adds nothing; its return brings the control back.
    store->setBindings({DisplayBinding{uuid(3), l.id}});
    const QList<PlatformScreen> all = sim.displays().screens();
    // Keeps "Studio" and "Side" and drops "Top", the one display the layout is bound to. Putting
    // the saved list back lets the stored binding match again.
    sim.setScreens(all.mid(0, 2));
    displays->refresh();
    EXPECT_FALSE(t.previewControl());
    sim.setScreens(all);
    displays->refresh();
    ASSERT_TRUE(t.previewControl());
    EXPECT_EQ(t.previewControl()->text(), QStringLiteral("Preview on Display 3"));
}

TEST_F(Detail, NoCallbackMeansNoPreviewControl)
{
    const Layout l = layout(QStringLiteral("L"));
    LayoutDetailToolbar &t = toolbar({l}, false);
    // Two connected displays are bound, which would give a menu if there were a callback.
    store->bind(uuid(1), l.id);
    store->bind(uuid(2), l.id);
    EXPECT_FALSE(t.previewControl());
}

TEST_F(Detail, GridControlsAndTheNarrowArrangement)
{
    LayoutDetailToolbar &t = toolbar({layout(QStringLiteral("L"))});
    EXPECT_FALSE(t.gridStepper()->isVisible());
    t.snapCheckBox()->click();
    EXPECT_TRUE(state->snapToGrid());
    ASSERT_TRUE(t.gridStepper()->isVisible());
    EXPECT_EQ(t.gridStepper()->text(), QStringLiteral("12×12"));
    EXPECT_EQ(t.gridStepper()->minimum(), 4);
    EXPECT_EQ(t.gridStepper()->maximum(), 32);
    t.gridStepper()->setValue(4);
    // The value is already at the minimum of 4, so this step must change nothing.
    t.gridStepper()->stepDown();
    EXPECT_EQ(state->gridDivisions(), 4);
    // Off and on again: the stepper is hidden in between, and its value must survive that.
    t.snapCheckBox()->click();
    t.snapCheckBox()->click();
    EXPECT_EQ(t.gridStepper()->text(), QStringLiteral("4×4")); // kept while hidden
    EXPECT_EQ(saves, 0);

    // The binding makes the preview control exist for the position check below. It comes after the
    // check of `saves`, because binding saves the store.
    store->bind(uuid(1), store->layouts()[0].id);
    EXPECT_EQ(t.arrangement(), LayoutDetailToolbar::Arrangement::wide);
    // Positions are mapped to the toolbar because a control may sit inside a nested container,
    // where its own y would not show a move to another row.
    const int snapY = t.snapCheckBox()->mapTo(&t, QPoint()).y();
    // One pixel less than the wide row needs, the first width at which the arrangement has to
    // change.
    t.resize(t.wideRowWidth() - 1, 80);
    EXPECT_EQ(t.arrangement(), LayoutDetailToolbar::Arrangement::narrow);
    // Qt applies layout changes through posted events, so these must run before positions are
    // read.
    QApplication::processEvents();
    // The snap group moves to a second row; the preview control stays beside the aspect picker.
    EXPECT_GT(t.snapCheckBox()->mapTo(&t, QPoint()).y(), snapY + 10);
    EXPECT_NEAR(t.previewControl()->geometry().center().y(),
        t.aspectPicker()->mapTo(&t, QPoint()).y() + t.aspectPicker()->height() / 2, 4);
}

TEST_F(Detail, ASquareAspectMakesTheCanvasSquareAndStoresNothing)
{
    // Fills the store directly, not through editor(), because the page has a state of its own. The
    // fixture's `state` stays null here and page.state() is read instead.
    store->setLayouts({layout(QStringLiteral("L"), {QRectF(0, 0, 0.5, 1)})});
    store->save();
    saves = 0;
    LayoutEditorView page(*store, *displays, scheduler, {});
    page.resize(1100, 760);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    const QList<Layout> before = layouts();
    QComboBox *aspect = page.toolbar()->aspectPicker();
    const int square = aspect->findText(QStringLiteral("1 : 1"));
    ASSERT_EQ(square, 7);
    aspect->setCurrentIndex(square);
    // QComboBox sends activated() when a user picks an item, not on setCurrentIndex(), so the
    // signal is sent by hand to act as that choice.
    Q_EMIT aspect->activated(square);
    EXPECT_EQ(page.state().previewAspect(), PreviewAspect::square);
    QApplication::processEvents();
    const QRectF card = page.canvas()->canvasRect();
    EXPECT_NEAR(card.width(), card.height(), 1.0);
    EXPECT_EQ(layouts(), before);
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(page.state().history().undoCount(), 0);
}

TEST_F(Detail, HeaderAndToolbarLookRight)
{
    const Layout l = layout(QStringLiteral("<b>Deep</b> & Work"), {QRectF(0, 0, 0.5, 1)});
    LayoutDetailToolbar &t = toolbar({l});
    // Two bound displays and snapping switched on bring out the preview menu and the grid stepper,
    // so the checks cover the toolbar at its fullest.
    store->setBindings({DisplayBinding{uuid(1), l.id}, DisplayBinding{uuid(2), l.id}});
    state->setSnapToGrid(true);
    LayoutDetailHeader header(*state);
    state->addZone(0);
    // The faults are joined into one string so that a failure prints them all.
    EXPECT_EQ(UiCheck::allFaults(&header).join(QLatin1Char('\n')).toStdString(), "");
    EXPECT_EQ(UiCheck::allFaults(&t).join(QLatin1Char('\n')).toStdString(), "");
    UiCheck::screenshot(&header, QSize(900, 64), QStringLiteral("layout-header"));
    UiCheck::screenshot(&t, QSize(900, 46), QStringLiteral("layout-toolbar-wide"));
    // 560 is too narrow for the single row, and the check below relies on the toolbar still having
    // this size after the screenshot.
    UiCheck::screenshot(&t, QSize(560, 84), QStringLiteral("layout-toolbar-narrow"));
    EXPECT_EQ(t.arrangement(), LayoutDetailToolbar::Arrangement::narrow);
}

// The title is where the layout is renamed, and says so: at rest it reads as a title, the pointer
// over it draws a frame round the name, a click turns it into a field like every other. The
// name's letters do not move between the three, and the frame hugs the name.
TEST_F(Detail, TheTitleShowsItCanBeRenamed)
{
    const UiCheck::AppStyle style;
    LayoutEditorState &s = editor({layout(QStringLiteral("Deep Work"))});
    QWidget window;
    UiCheck::applyScheme(&window, Appearance::Scheme::Light);
    auto *header = new LayoutDetailHeader(s, &window);
    auto *other = new QLineEdit(&window);
    window.resize(900, 140);
    header->setGeometry(0, 0, 900, 64);
    other->setGeometry(0, 100, 100, 24);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Focus has to start elsewhere, or the title would already look like a field when its resting
    // look is read.
    other->setFocus();
    auto *name = qobject_cast<LayoutTitleField *>(header->nameField());
    ASSERT_NE(name, nullptr);
    EXPECT_FALSE(name->toolTip().isEmpty());
    const int words = name->fontMetrics().horizontalAdvance(name->text());
    EXPECT_LT(name->width(), words + 4 * LayoutTitleField::padding) << "the frame hugs the name";

    const QRect field = name->geometry();
    // The header's background, taken above the field. It is the reference for "no frame" and "no
    // fill" in the readings below.
    const QColor ground = header->grab().toImage().pixelColor(field.center().x(), 1);
    struct Reading
    {
        QColor frame; // the middle of the field's top edge
        QColor inside; // inside the field, past the name
        int firstInk = -1; // the name's leftmost column, in the header
    };
    int shots = 0;
    // Lets pending events run, then takes all three samples from one image, so they belong to the
    // same moment. Each picture is also saved under a running number.
    const auto read = [&] {
        QApplication::processEvents();
        const QImage shot = header->grab().toImage();
        QDir().mkpath(UiCheck::shotsFolder());
        shot.save(UiCheck::shotsFolder() + QStringLiteral("/layout-title-%1.png").arg(++shots));
        // The frame: the row of the field's top edge that stands out most (a ring is 2 px).
        const QColor inside = shot.pixelColor(field.right() - 4, field.center().y());
        QColor frame = shot.pixelColor(field.center().x(), field.top());
        const QColor below = shot.pixelColor(field.center().x(), field.top() + 1);
        // Compares the top two pixel rows with the inside colour and keeps the stronger one, so
        // the sample finds the frame whichever of the two rows it stands out in.
        if (DS::contrast(below, inside) > DS::contrast(frame, inside))
            frame = below;
        Reading r{frame, inside};
        // Left of the name and clear of the frame's corners.
        for (int x = field.left() + LayoutTitleField::padding / 2; x < field.right() && r.firstInk < 0; ++x) {
            // Eight pixels at the top and bottom are left out so that the frame is not taken for a
            // letter. The break and the outer condition on firstInk together stop at the leftmost
            // column with ink; without any, the value stays -1.
            for (int y = field.top() + 8; y < field.bottom() - 8; ++y) {
                if (DS::contrast(shot.pixelColor(x, y), r.inside) > 3) {
                    r.firstInk = x;
                    break;
                }
            }
        }
        return r;
    };
    const Reading rest = read();
    EXPECT_EQ(name->look(), LayoutTitleField::Look::Title);
    EXPECT_EQ(rest.frame, ground) << "at rest a title: no frame";
    EXPECT_EQ(rest.inside, ground);

    // Sets by hand what Qt would set when the pointer enters, so the result does not depend on
    // where the real cursor is.
    name->setAttribute(Qt::WA_UnderMouse, true);
    QEvent enter(QEvent::HoverEnter);
    QApplication::sendEvent(name, &enter);
    const Reading hovered = read();
    EXPECT_EQ(name->look(), LayoutTitleField::Look::Framed);
    EXPECT_GE(DS::contrast(hovered.frame, ground), 2.0) << "a frame under the pointer: "
                                                         << hovered.frame.name().toStdString();
    EXPECT_EQ(hovered.inside, ground);

    // Six pixels from the right edge lies beyond the letters, so this also shows that the space
    // inside the frame takes the click.
    QTest::mouseClick(name, Qt::LeftButton, {}, QPoint(name->width() - 6, name->height() / 2));
    ASSERT_TRUE(name->hasFocus());
    const Reading focused = read();
    EXPECT_EQ(name->look(), LayoutTitleField::Look::Field);
    EXPECT_EQ(focused.inside, DesignStyle::fieldFill(header->palette())) << "the field's own fill";
    EXPECT_GE(DS::contrast(focused.frame, focused.inside), 2.0);

    EXPECT_EQ(hovered.firstInk, rest.firstInk);
    EXPECT_EQ(focused.firstInk, rest.firstInk);
    // Besides the alignment, this rules out that the two comparisons above passed because no ink
    // was found and all three values were -1.
    EXPECT_NEAR(rest.firstInk, 22, 4) << "in line with the rest of the column";
}
