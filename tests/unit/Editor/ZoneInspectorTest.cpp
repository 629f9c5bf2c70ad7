/*
 * Checks the inspector's number handling from pure conversion up to real key presses. The first
 * test calls the conversion alone; the next group drives LayoutEditorState directly and reads the
 * result back from the stored layouts, the undo count and the save count. The InspectorView group
 * puts a ZoneInspector over the same state, so a typed entry runs from line edit to commit to
 * stored rectangle, and a state change runs back into the fields. Rectangles are fractions of the
 * display, and pixel figures mean something only together with a reference size.
 */
#include "EditorFixture.h"

#include "Editor/InspectorValues.h"
#include "Editor/ZoneInspector.h"
#include "Settings/DSFocusFrame.h"
#include "Settings/DesignSystem.h"
#include "support/UiCheck.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <limits>

TEST(InspectorValues, FieldsShowWholeNumbersOfTheUnitHalvesAwayFromZero)
{
    const QSizeF reference(1440, 900);
    EXPECT_EQ(InspectorValues::shown(0.125, InspectorUnit::percent, InspectorAxis::horizontal, reference), 13);
    EXPECT_EQ(InspectorValues::shown(0.125, InspectorUnit::pixels, InspectorAxis::horizontal, reference), 180);
    EXPECT_EQ(InspectorValues::shown(0.125, InspectorUnit::pixels, InspectorAxis::vertical, reference), 113);
    EXPECT_EQ(InspectorValues::unitLabel(InspectorUnit::percent), QStringLiteral("%"));
    EXPECT_EQ(InspectorValues::unitLabel(InspectorUnit::pixels), QStringLiteral("px"));
}

using Inspector = EditorFixture;

// A position is held to 0 up to 1 minus the size, a size to 0.05 up to 1 minus the position. X 80
// % with width 0.5 therefore stops at 0.5, and W 100 % at x 0.3 stops at 0.7. Where the two size
// limits conflict, as at y 0.98 with only 0.02 of room, the minimum of 0.05 is applied last and
// the zone reaches past the edge to 1.03.
TEST_F(Inspector, CommitsClampPositionsBySizeAndSizesByTheDisplayEdge)
{
    struct Case
    {
        const char *what;
        QRectF start;
        RectField field;
        double typed;
        InspectorUnit unit;
        // Percent cases leave this as an invalid QSizeF and still have to commit; only pixel
        // entries are divided by it.
        QSizeF reference;
        QRectF expected;
    } cases[] = {
        {"X 80 % for a zone 0.5 wide", {0.1, 0.1, 0.5, 0.5}, RectField::x, 80, InspectorUnit::percent, {},
            {0.5, 0.1, 0.5, 0.5}},
        {"X -10 %", {0.3, 0.1, 0.5, 0.5}, RectField::x, -10, InspectorUnit::percent, {}, {0, 0.1, 0.5, 0.5}},
        {"Y 90 % for a zone 0.3 high", {0, 0, 0.5, 0.3}, RectField::y, 90, InspectorUnit::percent, {},
            {0, 0.7, 0.5, 0.3}},
        {"W 2 %", {0.1, 0.1, 0.5, 0.5}, RectField::width, 2, InspectorUnit::percent, {}, {0.1, 0.1, 0.05, 0.5}},
        {"W 100 % at x 0.3", {0.3, 0, 0.2, 1}, RectField::width, 100, InspectorUnit::percent, {}, {0.3, 0, 0.7, 1}},
        {"H 100 % at y 0.98: the minimum wins", {0, 0.98, 1, 0.02}, RectField::height, 100, InspectorUnit::percent, {},
            {0, 0.98, 1, 0.05}},
        {"W 720 px on 1440", {0, 0, 0.2, 1}, RectField::width, 720, InspectorUnit::pixels, {1440, 900}, {0, 0, 0.5, 1}},
        {"Y 450 px on 900, not rounded", {0, 0, 1, 0.25}, RectField::y, 450.5, InspectorUnit::pixels, {1440, 900},
            {0, 450.5 / 900, 1, 0.25}},
    };
    // Every pass expects exactly one undo step and one save, so editor() has to start each case
    // with a fresh history and save count.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Layout l = layout(QStringLiteral("L"), {c.start});
        LayoutEditorState &s = editor({l});
        EXPECT_TRUE(s.commitInspectorValue(0, l.zones[0].id, c.field, c.typed, c.unit, c.reference));
        const QRectF r = layouts()[0].zones[0].rect;
        // A tolerance is needed because results such as 1 - 0.3 or 450.5 / 900 have no exact
        // binary form.
        EXPECT_NEAR(r.x(), c.expected.x(), 1e-12);
        EXPECT_NEAR(r.y(), c.expected.y(), 1e-12);
        EXPECT_NEAR(r.width(), c.expected.width(), 1e-12);
        EXPECT_NEAR(r.height(), c.expected.height(), 1e-12);
        EXPECT_EQ(s.history().undoCount(), 1);
        EXPECT_EQ(saves, 1);
    }
}

// A refused commit must return false and also leave the rectangle, the history and the save count
// alone, so all refusals run first and the three are checked once after them.
TEST_F(Inspector, DroppedCommitsRecordChangeAndSaveNothing)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Layout l = layout(QStringLiteral("L"), {QRectF(0.1, 0.1, 0.5, 0.5)});
    LayoutEditorState &s = editor({l});
    const QUuid id = l.zones[0].id;
    // Clamping alone would not catch these: plus infinity would become the largest position, 0.5,
    // and minus infinity would become 0, both looking like valid edits.
    for (double typed : {nan, inf, -inf})
        EXPECT_FALSE(s.commitInspectorValue(0, id, RectField::x, typed, InspectorUnit::percent, {}));
    // Points against a reference without size; a finite entry that overflows on division.
    EXPECT_FALSE(s.commitInspectorValue(0, id, RectField::width, 720, InspectorUnit::pixels, QSizeF(0, 0)));
    // 1e308 / 1e-10 would be 1e318, above the largest double of about 1.8e308, so the quotient is
    // infinite though the entry is finite. The finiteness check has to look at the converted
    // value, not just at what was typed.
    EXPECT_FALSE(s.commitInspectorValue(0, id, RectField::width, 1e308, InspectorUnit::pixels, QSizeF(1e-10, 1)));
    // setRect itself refuses what is not finite, and a zone or layout that is gone.
    s.setRect(0, id, nan, RectField::width);
    s.setRect(0, id, -inf, RectField::y);
    // There is one layout, so index 3 is out of range; the next call has a valid index but an id
    // that no zone carries.
    s.setRect(3, id, 0.2, RectField::x);
    s.setRect(0, QUuid::createUuid(), 0.2, RectField::x);
    EXPECT_EQ(layouts()[0].zones[0].rect, QRectF(0.1, 0.1, 0.5, 0.5));
    EXPECT_EQ(s.history().undoCount(), 0);
    EXPECT_EQ(saves, 0);
    // The same value is still an edit: one undo step, one save.
    s.setRect(0, id, 0.1, RectField::x);
    EXPECT_EQ(s.history().undoCount(), 1);
    EXPECT_EQ(saves, 1);
}

// Walks the fallbacks in order: the display of the layout's first binding, then the primary
// display, then an assumed size. Each change to the simulated screens is followed by
// displays->refresh() before anything is read.
TEST_F(Inspector, TheReferenceIsTheFirstBindingsDisplayOnly)
{
    sim.addScreen(QRectF(1440, 0, 2560, 1440), std::nullopt, QStringLiteral("Wide"));
    displays->refresh();
    const Layout a = layout(QStringLiteral("A"));
    LayoutEditorState &s = editor({a});
    const QString wide = *displays->screens()[1].displayUUID;
    store->bind(wide, a.id);
    EXPECT_EQ(s.visibleFrameForInspector(0).label, QStringLiteral("Wide"));
    EXPECT_EQ(s.visibleFrameForInspector(0).size, QSizeF(2560, 1440));
    // The first binding names a display that is away; the second one is not tried.
    store->setBindings(
        {DisplayBinding{QStringLiteral("00000000-0000-0000-0000-00000000AWAY"), a.id}, DisplayBinding{wide, a.id}});
    // Wide is still connected and bound second, yet the answer falls straight through to the
    // primary display. Its height is 870 and not 900 because the visible frame is what counts.
    EXPECT_EQ(s.visibleFrameForInspector(0).label, QStringLiteral("primary display"));
    EXPECT_EQ(s.visibleFrameForInspector(0).size, QSizeF(1440, 870));
    sim.clearScreens();
    displays->refresh();
    // Without screens there is still a usable size, so pixel entries can be converted; the label
    // tells the user that it is a guess.
    EXPECT_EQ(s.visibleFrameForInspector(0).label, QStringLiteral("1920×1080 (assumed)"));
    EXPECT_EQ(s.visibleFrameForInspector(0).size, QSizeF(1920, 1080));
}

// The new name is the zone count plus one, with no look at names in use: two zones give "Zone 3"
// even though one already has it. Names may thus repeat, and only ids tell zones apart.
TEST_F(Inspector, AddZoneNumbersByCountAndDeleteClearsEvenAStaleSelection)
{
    Layout l = layout(QStringLiteral("L"), {QRectF(0, 0, 0.5, 1), QRectF(0.5, 0, 0.5, 1)});
    l.zones[0].name = QStringLiteral("Zone 1");
    l.zones[1].name = QStringLiteral("Zone 3");
    LayoutEditorState &s = editor({l});
    s.addZone(0);
    ASSERT_EQ(layouts()[0].zones.size(), 3);
    const Zone added = layouts()[0].zones[2];
    EXPECT_EQ(added.name, QStringLiteral("Zone 3"));
    // Half the display on each side and centred, as (1 - 0.5) / 2 = 0.25.
    EXPECT_EQ(added.rect, QRectF(0.25, 0.25, 0.5, 0.5));
    EXPECT_EQ(s.selectedZoneID(), added.id);
    EXPECT_EQ(s.history().undoCount(), 1);
    EXPECT_EQ(saves, 1);
    s.addZone(1); // no such layout
    EXPECT_EQ(saves, 1);

    // A selection that names no zone of the layout: still one undo step and one save.
    s.setSelectedZoneID(QUuid::createUuid());
    s.deleteSelectedZone(0);
    EXPECT_EQ(layouts()[0].zones.size(), 3);
    EXPECT_FALSE(s.selectedZoneID());
    EXPECT_EQ(s.history().undoCount(), 2);
    EXPECT_EQ(saves, 2);
}

// The inspector on its own, over the editor state.
class InspectorView : public EditorFixture
{
protected:
    // Runs before inspector() builds a view, so the font is settled by the time row widths are
    // measured or screenshots taken.
    InspectorView() { UiCheck::pinFont(); }

    // Builds the state first, then a view over it, and hands the view back once it is exposed.
    // Focus and visibility checks need a window that is really shown. The width of 1000 is enough
    // for the single row.
    ZoneInspector &inspector(const QList<Layout> &layouts)
    {
        editor(layouts);
        view = std::make_unique<ZoneInspector>(*state);
        view->resize(1000, 80);
        view->show();
        // EXPECT and not ASSERT, since a fatal assertion returns void and will not compile in a
        // function that returns a reference.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        return *view;
    }

    // Types `text` into the field over what it shows and presses Return.
    void type(RectField field, const QString &text)
    {
        // With an empty text no key is typed, so Return meets a cleared field; that is how the
        // tests enter nothing at all.
        QLineEdit *edit = view->field(field);
        edit->setFocus();
        edit->clear();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    // A member of the derived class is destroyed before those of its base, so the view goes before
    // the state it watches.
    std::unique_ptr<ZoneInspector> view;
};

TEST_F(InspectorView, ShowsTheHintWithoutASelectionAndTheFieldsWithOne)
{
    Layout l = layout(QStringLiteral("L"), {QRectF(0.125, 0.5, 0.25, 0.5)});
    ZoneInspector &v = inspector({l});
    EXPECT_EQ(v.arrangement(), ZoneInspector::Arrangement::hint);
    EXPECT_TRUE(v.hintLabel()->isVisible());
    EXPECT_TRUE(v.addZoneButton()->isVisible());
    EXPECT_FALSE(v.field(RectField::x)->isVisible());
    EXPECT_FALSE(v.deleteButton()->isVisible());

    state->setSelectedZoneID(l.zones[0].id);
    EXPECT_EQ(v.arrangement(), ZoneInspector::Arrangement::singleRow);
    EXPECT_FALSE(v.hintLabel()->isVisible());
    EXPECT_EQ(v.titleLabel()->text(), QStringLiteral("Zone")); // no name
    const QStringList names{QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("W"), QStringLiteral("H")};
    const QStringList percent{QStringLiteral("13"), QStringLiteral("50"), QStringLiteral("25"), QStringLiteral("50")};
    // The enumerator's value indexes both lists, so they must keep the order x, y, width, height.
    for (RectField f : {RectField::x, RectField::y, RectField::width, RectField::height}) {
        EXPECT_EQ(v.field(f)->accessibleName(), names[int(f)]);
        EXPECT_EQ(v.field(f)->text(), percent[int(f)]);
    }
    // In points of the 1440 × 870 display; the unit buttons are exclusive.
    v.unitButton(InspectorUnit::pixels)->click();
    EXPECT_EQ(state->inspectorUnit(), InspectorUnit::pixels);
    EXPECT_FALSE(v.unitButton(InspectorUnit::percent)->isChecked());
    // 0.125 × 1440 = 180, and below it 0.5 × 870 = 435. Changing the unit rewrites the fields but
    // is not an edit, hence the undo count of 0 at the end.
    EXPECT_EQ(v.field(RectField::x)->text(), QStringLiteral("180"));
    EXPECT_EQ(v.field(RectField::height)->text(), QStringLiteral("435"));
    EXPECT_EQ(v.unitPicker()->toolTip(), QStringLiteral("Values in pixels on primary display"));
    EXPECT_EQ(state->history().undoCount(), 0);

    // Below the single row's width the fields go to a second row; back above, to one.
    v.resize(v.singleRowWidth() - 1, 80);
    // Checked straight after resize() with no event loop in between, so the rearranging has to
    // happen within the resize itself. The limit is inclusive: exactly singleRowWidth() is still
    // one row.
    EXPECT_EQ(v.arrangement(), ZoneInspector::Arrangement::twoRows);
    EXPECT_GT(v.field(RectField::x)->mapTo(&v, QPoint()).y(), v.deleteButton()->geometry().bottom());
    v.resize(v.singleRowWidth(), 80);
    EXPECT_EQ(v.arrangement(), ZoneInspector::Arrangement::singleRow);

    // The selected zone going away (undo of its add, a delete elsewhere) brings the hint back.
    v.deleteButton()->click();
    EXPECT_EQ(v.arrangement(), ZoneInspector::Arrangement::hint);
    EXPECT_TRUE(v.hintLabel()->isVisible());
}

TEST_F(InspectorView, TypedEntriesCommitAndUnreadableOnesChangeNothing)
{
    Layout l = layout(QStringLiteral("L"), {QRectF(0.1, 0.1, 0.5, 0.5)});
    ZoneInspector &v = inspector({l});
    state->setSelectedZoneID(l.zones[0].id);
    // Every one of these parses as a number in some locale, or not at all.
    for (const QLocale &locale :
        {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German, QLocale::Germany)}) {
        // The default locale is process-wide. The loop ends with German set, and the "1.440" entry
        // further down relies on that; C is put back right after it.
        QLocale::setDefault(locale);
        for (const char *text : {"abc", "nan", "inf", "-inf", "1e400", ""}) {
            SCOPED_TRACE(locale.name().toStdString() + " " + text);
            type(RectField::width, QString::fromLatin1(text));
            EXPECT_EQ(layouts()[0].zones[0].rect, QRectF(0.1, 0.1, 0.5, 0.5));
            // A refused entry must not stay in the field: it goes back to the stored 50 %, so the
            // next pass starts from the same text.
            EXPECT_EQ(v.field(RectField::width)->text(), QStringLiteral("50"));
        }
    }
    // Passing through the fields without typing commits nothing.
    for (RectField f : {RectField::x, RectField::y, RectField::width, RectField::height})
        v.field(f)->setFocus();
    QTest::keyClick(v.field(RectField::height), Qt::Key_Return);
    // Moving to the button makes the last field lose focus too. Committing an unchanged value
    // would count as an edit, as it does for setRect, so the counts below would reveal it.
    v.addZoneButton()->setFocus();
    EXPECT_EQ(state->history().undoCount(), 0);
    EXPECT_EQ(saves, 0);

    // The number the locale writes: "1.440" is one thousand four hundred and forty in German.
    v.unitButton(InspectorUnit::pixels)->click();
    type(RectField::width, QStringLiteral("1.440"));
    QLocale::setDefault(QLocale::c());
    // 1440 of 1440 px is the full width, cut to 1 - 0.1 = 0.9. Read as 1.44 px it would have ended
    // at the minimum of 0.05, so the two readings cannot be confused.
    EXPECT_NEAR(layouts()[0].zones[0].rect.width(), 0.9, 1e-12); // up to the display's edge
    EXPECT_EQ(state->history().undoCount(), 1);
    EXPECT_EQ(saves, 1);
}

TEST_F(InspectorView, LooksRightInEveryArrangement)
{
    Layout l = layout(QStringLiteral("L"), {QRectF(0.125, 0.5, 0.25, 0.5)});
    // Long, and holding a tag and an ampersand, since a QLabel left to guess its format would take
    // such text for markup.
    l.zones[0].name = QStringLiteral("<b>Editor</b> & a rather long zone name");
    ZoneInspector &v = inspector({l});
    UiCheck::screenshot(&v, QSize(900, 56), QStringLiteral("zone-inspector-hint"));
    state->setSelectedZoneID(l.zones[0].id);
    // The faults are joined into one string and compared with "", so a failure prints them all.
    EXPECT_EQ(UiCheck::allFaults(&v).join(QLatin1Char('\n')).toStdString(), "");
    UiCheck::screenshot(&v, QSize(1000, 56), QStringLiteral("zone-inspector-single-row"));
    UiCheck::screenshot(&v, QSize(640, 96), QStringLiteral("zone-inspector-two-rows"));
    // Also shows that screenshot() leaves the view at the size it was given, so the fault check
    // after it looks at the two-row arrangement.
    EXPECT_EQ(v.arrangement(), ZoneInspector::Arrangement::twoRows);
    EXPECT_EQ(UiCheck::allFaults(&v).join(QLatin1Char('\n')).toStdString(), "");
}

// Tab to the unit picker: the keyboard comes to the chosen unit, and the ring goes round the
// picker, 3:1 apart from the page, lying over neither of its two abutting buttons.
TEST_F(InspectorView, TheKeyboardRingGoesRoundTheUnitPickerAndCoversNeitherUnit)
{
    // A local of the whole test, so it lasts through all four passes of scheme and unit.
    const UiCheck::AppStyle style;
    for (Appearance::Scheme scheme : {Appearance::Scheme::Light, Appearance::Scheme::Dark}) {
        for (InspectorUnit chosen : {InspectorUnit::percent, InspectorUnit::pixels}) {
            const std::string what = std::string(scheme == Appearance::Scheme::Dark ? "dark " : "light ")
                + InspectorValues::unitLabel(chosen).toStdString();
            Layout l = layout(QStringLiteral("L"), {QRectF(0.125, 0.5, 0.25, 0.5)});
            ZoneInspector &v = inspector({l});
            UiCheck::applyScheme(&v, scheme);
            state->setSelectedZoneID(l.zones[0].id);
            state->setInspectorUnit(chosen);
            // QApplication::focusWidget() reports a widget only while its window is active, so the
            // Tab check below depends on this.
            v.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&v)) << what;
            // Focus starts on the button just before the picker in tab order, and the events are
            // processed so that the first image is painted without a ring on the picker.
            v.addZoneButton()->setFocus();
            QApplication::processEvents();
            const QImage rest = v.grab().toImage().convertToFormat(QImage::Format_RGB32);

            QTest::keyClick(v.addZoneButton(), Qt::Key_Tab);
            // Tab must land on the chosen unit, whichever side it is on, and not simply on the
            // first button.
            ASSERT_EQ(QApplication::focusWidget(), v.unitButton(chosen)) << what;
            DSFocusFrame *frame = DSFocusFrame::of(&v);
            ASSERT_TRUE(QTest::qWaitFor([&] { return frame->isVisible(); }, 10000)) << what << ": no ring came";
            const QImage ringed = v.grab().toImage().convertToFormat(QImage::Format_RGB32);

            for (InspectorUnit unit : {InspectorUnit::percent, InspectorUnit::pixels}) {
                QAbstractButton *button = v.unitButton(unit);
                // Widget coordinates are used directly as image pixels, which holds at a device
                // pixel ratio of 1. QRect's right() and bottom() lie inside the rectangle, hence
                // the <= in the loops.
                const QRect r(button->mapTo(&v, QPoint(0, 0)), button->size());
                int covered = 0;
                for (int y = r.top(); y <= r.bottom(); ++y) {
                    for (int x = r.left(); x <= r.right(); ++x)
                        covered += rest.pixel(x, y) != ringed.pixel(x, y) ? 1 : 0;
                }
                // Any differing pixel counts, so a button must also paint itself the same with and
                // without focus.
                EXPECT_EQ(covered, 0) << what << ": the ring covers " << covered << " px of "
                                      << InspectorValues::unitLabel(unit).toStdString();
            }
            const QRect picker(v.unitPicker()->mapTo(&v, QPoint(0, 0)), v.unitPicker()->size());
            const int x = picker.center().x();
            // Taken from the image without the ring, 8 px above the picker and so beyond the 6 px
            // strip scanned below.
            const QColor page = rest.pixelColor(x, picker.top() - 8);
            // 1 is the ratio of two equal colours, the lowest there is. Taking the maximum over
            // six rows finds the ring without fixing its exact distance or thickness, and passes
            // over softened edge pixels.
            double strongest = 1;
            for (int y = picker.top() - 1; y >= picker.top() - 6; --y)
                strongest = std::max(strongest, DS::contrast(ringed.pixelColor(x, y), page));
            EXPECT_GE(strongest, DS::quietContrast) << what << ": no ring above the picker";
            // The next inspector() call sets up a new state before it replaces the view, so the
            // old view must be gone before the state it watches is.
            view.reset();
        }
    }
}
