/*
 * Checks the widget that records a chord for one action, from the click that starts recording to
 * the binding that lands in the store. Keys are sent to an ordinary line edit in the same window,
 * and a visible recorder that is recording takes them first, so text that appears in the edit
 * shows that a key got through. A usable chord is bound at once, a conflicting one waits for an
 * answer through a callback the fixture keeps, and a key that no chord can hold is refused in the
 * field itself. The last tests grab the painted field and measure its contrast in both colour
 * schemes.
 */
#include "Hotkeys/HotkeyBindings.h"
#include "Hotkeys/HotkeyRecorder.h"
#include "Hotkeys/KeyCodeMap.h"
#include "Platform/X11/X11KeyboardLayout.h"
#include "Settings/DesignSystem.h"
#include "support/UiCheck.h"
#include "Settings/UserDefaults.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

// X keycodes of the evdev keymap the test installs.
constexpr quint32 keyEscape = 9, key1 = 10, keyA = 38, keyF5 = 71, keySpace = 65, keyControlL = 37, keyPrint = 107,
                  keyPause = 127;

const QString emDash = QString(QChar(0x2014));
const QString typing = QString::fromUtf8("Type a shortcut…");

struct Alert
{
    int shown = 0;
    QString title, message, destructive;
    // The recorder's callback for the answer: true confirms, false cancels. Because it is kept and
    // not called at once, a test can look at the state while the question is still open.
    std::function<void(bool)> done;
};

class HotkeyRecorderTest : public ::testing::Test
{
protected:
    HotkeyRecorderTest()
        : layout(X11KeyboardLayout::fromNames(QStringLiteral("evdev"), QStringLiteral("pc105"), QStringLiteral("us")))
    {
        auto *column = new QVBoxLayout(&window);
        column->addWidget(edit = new QLineEdit);
        window.show();
    }

    // Adds one more recorder to the window on each call. The window owns it and, being declared
    // after layout and bindings, takes its recorders down before the two objects they were given.
    HotkeyRecorder *recorderFor(const HotkeyAction &action)
    {
        auto *recorder = new HotkeyRecorder(bindings, action, layout.get());
        // Takes the place of a real dialog: it notes the texts and the callback and returns at
        // once, so no test blocks on a user's answer.
        recorder->setAlertPresenter([this](QWidget *, const QString &title, const QString &message,
                                        const QString &destructive, std::function<void(bool)> done) {
            ++alert.shown;
            alert.title = title;
            alert.message = message;
            alert.destructive = destructive;
            alert.done = std::move(done);
        });
        window.layout()->addWidget(recorder);
        recorder->show();
        return recorder;
    }

    // A key typed into the line edit, as the platform delivers it: the shortcut check first,
    // then the press. Returns whether the press was consumed before reaching the line edit.
    bool type(int key, Qt::KeyboardModifiers modifiers, quint32 scanCode, const QString &text = {})
    {
        // The scan code carries the X keycode, and a press without one makes no chord. The two
        // zeros are the native virtual key and the native modifiers.
        QKeyEvent check(QEvent::ShortcutOverride, key, modifiers, scanCode, 0, 0, text);
        check.setAccepted(false);
        QApplication::sendEvent(edit, &check);
        // Comparing the text says something about keys that carry text: an "a" that gets through
        // turns an empty edit into "a" and gives false. F5 leaves the text alone in either case.
        const QString before = edit->text();
        QKeyEvent press(QEvent::KeyPress, key, modifiers, scanCode, 0, 0, text);
        QApplication::sendEvent(edit, &press);
        return edit->text() == before;
    }

    std::unique_ptr<X11KeyboardLayout> layout;
    UserDefaults defaults{QString()};
    HotkeyBindings bindings{defaults};
    QWidget window;
    QLineEdit *edit = nullptr;
    Alert alert;
};

} // namespace

TEST_F(HotkeyRecorderTest, EscapeCancelsWithoutBinding)
{
    // A fresh store has no chord for firstThird, so the field shows the dash and offers nothing to
    // clear.
    HotkeyRecorder *recorder = recorderFor(HotkeyAction::firstThird());
    EXPECT_EQ(recorder->label(), emDash);
    EXPECT_TRUE(recorder->clearButton()->isHidden());

    const struct
    {
        const char *name;
        Qt::KeyboardModifiers modifiers;
    } cases[] = {{"Escape", Qt::NoModifier}, {"Control, Alt and Escape", Qt::ControlModifier | Qt::AltModifier}};
    // The second round matters because Ctrl+Alt+Escape has modifiers like a usable chord. Escape
    // has to win over that and cancel.
    for (const auto &c : cases) {
        recorder->field()->click();
        EXPECT_TRUE(recorder->isRecording()) << c.name;
        EXPECT_EQ(recorder->label(), typing) << c.name;
        EXPECT_TRUE(type(Qt::Key_Escape, c.modifiers, keyEscape)) << c.name;
        EXPECT_FALSE(recorder->isRecording()) << c.name;
        EXPECT_EQ(recorder->label(), emDash) << c.name;
        EXPECT_FALSE(bindings.hotkey(HotkeyAction::firstThird())) << c.name;
    }

    // A second click stops recording without binding anything.
    recorder->field()->click();
    recorder->field()->click();
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_FALSE(bindings.hotkey(HotkeyAction::firstThird()));
}

TEST_F(HotkeyRecorderTest, KeysWithoutModifiersAreSwallowedAndRecordingGoesOn)
{
    HotkeyRecorder *recorder = recorderFor(HotkeyAction::firstThird());
    recorder->field()->click();
    EXPECT_TRUE(type(Qt::Key_A, Qt::NoModifier, keyA, QStringLiteral("a")));
    EXPECT_TRUE(type(Qt::Key_F5, Qt::NoModifier, keyF5));
    // Holding a modifier shows nothing and is not passed on.
    EXPECT_TRUE(type(Qt::Key_Control, Qt::ControlModifier, keyControlL));
    // Sent directly, because type() sends presses. The release has to be taken too, or the edit
    // would see one whose press it did not get.
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier, keyControlL, 0, 0);
    EXPECT_TRUE(QApplication::sendEvent(edit, &release));
    EXPECT_TRUE(recorder->isRecording());
    EXPECT_EQ(recorder->label(), typing);
    EXPECT_EQ(edit->text(), QString());

    // Not recording: the same key reaches the line edit.
    recorder->setRecording(false);
    EXPECT_FALSE(type(Qt::Key_A, Qt::NoModifier, keyA, QStringLiteral("a")));
    EXPECT_EQ(edit->text(), QStringLiteral("a"));
}

// A chord whose key no chord can hold is answered in the field, which names the chord as typed
// and why, and recording goes on: the next chord is taken, Escape still cancels.
TEST_F(HotkeyRecorderTest, AChordWithAKeyNoChordCanHoldIsAnsweredInTheField)
{
    HotkeyRecorder *recorder = recorderFor(HotkeyAction::firstThird());
    const int plainHeight = recorder->field()->sizeHint().height();
    const struct
    {
        int key;
        Qt::KeyboardModifiers modifiers;
        quint32 scanCode;
        const char *chord;
    } cases[] = {
        // With Alt the key says SysReq; its keycap says Print.
        {Qt::Key_SysReq, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier, keyPrint,
            "Ctrl+Alt+Shift+Super+Print"},
        {Qt::Key_Pause, Qt::ControlModifier, keyPause, "Ctrl+Pause"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.chord);
        // The round before ended with Escape, so this click starts recording anew; a click during
        // recording would stop it.
        recorder->field()->click();
        ASSERT_TRUE(recorder->isRecording());
        EXPECT_TRUE(type(c.key, c.modifiers, c.scanCode));
        EXPECT_TRUE(recorder->isRecording());
        EXPECT_EQ(recorder->refusedChord(), QString::fromLatin1(c.chord));
        EXPECT_TRUE(recorder->label().startsWith(QString::fromLatin1(c.chord) + QStringLiteral(" can't be used")))
            << recorder->label().toStdString();
        EXPECT_EQ(recorder->field()->accessibleName(), recorder->label());
        EXPECT_GT(recorder->field()->sizeHint().height(), plainHeight) << "the reason has no line of its own";
        EXPECT_FALSE(bindings.hotkey(HotkeyAction::firstThird()));
        EXPECT_EQ(alert.shown, 0);
        // Escape ends it as ever, the answer with it.
        EXPECT_TRUE(type(Qt::Key_Escape, Qt::NoModifier, keyEscape));
        EXPECT_FALSE(recorder->isRecording());
        EXPECT_EQ(recorder->label(), emDash);
        EXPECT_FALSE(recorder->refusedChord());
        EXPECT_EQ(recorder->field()->sizeHint().height(), plainHeight);
    }

    // A key alone passes in silence; after a refusal, a chord that can be used is bound.
    recorder->field()->click();
    // A key is judged only together with a modifier: Print alone brings no answer, Shift+Print
    // does. No click follows the refusal, so Shift+A is taken by the same recording and its label
    // replaces the answer.
    EXPECT_TRUE(type(Qt::Key_Print, Qt::NoModifier, keyPrint));
    EXPECT_FALSE(recorder->refusedChord());
    EXPECT_EQ(recorder->label(), typing);
    EXPECT_TRUE(type(Qt::Key_Print, Qt::ShiftModifier, keyPrint));
    EXPECT_EQ(recorder->refusedChord(), QStringLiteral("Shift+Print"));
    EXPECT_TRUE(type(Qt::Key_A, Qt::ShiftModifier, keyA, QStringLiteral("A")));
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_EQ(recorder->label(), QStringLiteral("Shift+A"));
    EXPECT_FALSE(recorder->refusedChord());
}

TEST_F(HotkeyRecorderTest, ChordWithoutConflictIsBoundAtOnce)
{
    HotkeyRecorder *recorder = recorderFor(HotkeyAction::firstThird());
    QSignalSpy recording(recorder, &HotkeyRecorder::recordingChanged);
    recorder->field()->click();
    EXPECT_TRUE(type(Qt::Key_A, Qt::ShiftModifier, keyA, QStringLiteral("A")));
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_EQ(recording.count(), 2);
    // The first number is the key, the second the sum of the modifiers: Shift is 0x0200 and Super
    // 0x0100, so Shift+Super below gives 0x0300. Ctrl is 0x1000, and Ctrl+Alt 0x1800.
    EXPECT_EQ(bindings.hotkey(HotkeyAction::firstThird()), Hotkey(0, 0x0200));
    EXPECT_EQ(recorder->label(), QStringLiteral("Shift+A"));
    EXPECT_FALSE(recorder->clearButton()->isHidden());
    EXPECT_EQ(alert.shown, 0);

    // Super is command.
    recorder->field()->click();
    EXPECT_TRUE(recorder->clearButton()->isHidden()); // no clear button while recording
    // The press carries the text "!", yet the result is key 18 and the label ends in 1: a chord is
    // made of the key, not of the character it types.
    type(Qt::Key_1, Qt::MetaModifier | Qt::ShiftModifier, key1, QStringLiteral("!"));
    EXPECT_EQ(bindings.hotkey(HotkeyAction::firstThird()), Hotkey(18, 0x0300));
    EXPECT_EQ(recorder->label(), QStringLiteral("Shift+Super+1"));

    recorder->clearButton()->click();
    EXPECT_FALSE(bindings.hotkey(HotkeyAction::firstThird()));
    EXPECT_EQ(recorder->label(), emDash);
    EXPECT_TRUE(recorder->clearButton()->isHidden());
}

TEST_F(HotkeyRecorderTest, ConflictWaitsForTheUsersAnswer)
{
    const HotkeyAction zone1 = HotkeyAction::moveToZone(1), zone2 = HotkeyAction::moveToZone(2);
    const Hotkey zone1Chord(18, 0x1800);
    // Two kinds of conflict, each answered both ways: a chord that another action has, and one
    // that the desktop uses. Button and message differ, and confirming takes a binding away from
    // another action in the first kind alone.
    const struct
    {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        quint32 scanCode;
        Hotkey chord;
        const char *button;
        const char *message;
        bool confirm;
    } cases[] = {
        {"collision, reassigned", Qt::Key_1, Qt::ControlModifier | Qt::AltModifier, key1, zone1Chord, "Reassign",
            "Already used by \"Move to Zone 1\". Recording will move the shortcut to this action.", true},
        {"collision, cancelled", Qt::Key_1, Qt::ControlModifier | Qt::AltModifier, key1, zone1Chord, "Reassign",
            "Already used by \"Move to Zone 1\". Recording will move the shortcut to this action.", false},
        {"desktop shortcut, used anyway", Qt::Key_Space, Qt::ControlModifier, keySpace, Hotkey(49, 0x1000),
            "Use Anyway",
            "Conflicts with the desktop's \"Input Method Switch\" shortcut. Recording it may shadow or be shadowed by "
            "the "
            "system.",
            true},
        {"desktop shortcut, cancelled", Qt::Key_Space, Qt::ControlModifier, keySpace, Hotkey(49, 0x1000), "Use Anyway",
            "Conflicts with the desktop's \"Input Method Switch\" shortcut. Recording it may shadow or be shadowed by "
            "the "
            "system.",
            false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A confirmed round changes the store, so each round begins from the defaults, where
        // moveToZone(1) has zone1Chord.
        bindings.setAssignments(HotkeyAction::defaultBindings());
        alert = {};
        HotkeyRecorder *recorder = recorderFor(zone2);
        const Hotkey zone2Before = *bindings.hotkey(zone2);
        recorder->field()->click();
        type(c.key, c.modifiers, c.scanCode);

        // Confirming: not recording, the chord waits.
        ASSERT_EQ(alert.shown, 1);
        EXPECT_FALSE(recorder->isRecording());
        ASSERT_TRUE(recorder->pendingAssignment());
        EXPECT_EQ(recorder->pendingAssignment()->hotkey, c.chord);
        EXPECT_EQ(alert.title, QStringLiteral("Shortcut Conflict"));
        EXPECT_EQ(alert.message, QString::fromUtf8(c.message));
        EXPECT_EQ(alert.destructive, QString::fromUtf8(c.button));
        EXPECT_EQ(bindings.hotkey(zone2), zone2Before);
        EXPECT_EQ(bindings.hotkey(zone1), zone1Chord);

        alert.done(c.confirm);
        EXPECT_FALSE(recorder->pendingAssignment());
        EXPECT_EQ(bindings.hotkey(zone2), c.confirm ? c.chord : zone2Before);
        // Zone 1 loses its chord in the first round alone, where the answer is yes and the chord
        // is its own. In the third round the answer is yes too, but the chord is Ctrl+Space, so
        // zone 1 keeps Ctrl+Alt+1.
        const bool zone1Loses = c.confirm && c.chord == zone1Chord;
        EXPECT_EQ(bindings.hotkey(zone1), zone1Loses ? std::nullopt : std::optional<Hotkey>(zone1Chord));
        // Takes the recorder out of the window, so that the next round has a single one there.
        delete recorder;
    }
}

TEST_F(HotkeyRecorderTest, EachConflictRaisesItsOwnConfirmation)
{
    HotkeyRecorder *recorder = recorderFor(HotkeyAction::moveToZone(2));
    recorder->field()->click();
    type(Qt::Key_1, Qt::ControlModifier | Qt::AltModifier, key1);
    // A copy, because the second alert overwrites alert.done.
    const auto first = alert.done;
    const QUuid firstID = recorder->pendingAssignment()->id;
    // Recording again while the first confirmation is open replaces it, and the new one must have
    // an id of its own.
    recorder->field()->click();
    type(Qt::Key_Space, Qt::ControlModifier, keySpace);
    EXPECT_EQ(alert.shown, 2);
    EXPECT_NE(recorder->pendingAssignment()->id, firstID);
    first(true); // the answer to the replaced confirmation binds nothing
    // If the old answer still counted, Ctrl+Alt+1 would have moved to zone 2 and zone 1 would have
    // no chord here.
    EXPECT_EQ(bindings.hotkey(HotkeyAction::moveToZone(1)), Hotkey(18, 0x1800));
    alert.done(true);
    EXPECT_EQ(bindings.hotkey(HotkeyAction::moveToZone(2)), Hotkey(49, 0x1000));
}

TEST_F(HotkeyRecorderTest, OwnChordAgainIsBoundWithoutAsking)
{
    HotkeyRecorder *recorder = recorderFor(HotkeyAction::moveToZone(1));
    int saves = 0;
    QObject::connect(&bindings, &HotkeyBindings::saved, [&] { ++saves; });
    recorder->field()->click();
    // The chord is in use, but by this recorder's own action, which must not count as a conflict.
    // It is assigned again all the same, hence the one save.
    type(Qt::Key_1, Qt::ControlModifier | Qt::AltModifier, key1);
    EXPECT_EQ(alert.shown, 0);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(recorder->label(), QStringLiteral("Ctrl+Alt+1"));
}

TEST_F(HotkeyRecorderTest, ShortcutsOfTheApplicationDoNotFireWhileRecording)
{
    QAction shortcut(&window);
    shortcut.setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_1));
    window.addAction(&shortcut);
    QSignalSpy fired(&shortcut, &QAction::triggered);
    // The action's shortcut works only while its window is active, so without this the first key
    // click could not show that the shortcut fires at all.
    QApplication::setActiveWindow(&window);
    edit->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    HotkeyRecorder *recorder = recorderFor(HotkeyAction::firstThird());

    QTest::keyClick(edit, Qt::Key_1, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_EQ(fired.count(), 1) << "the shortcut must work while not recording";

    recorder->field()->click();
    QTest::keyClick(edit, Qt::Key_1, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(fired.count(), 1);
    EXPECT_TRUE(recorder->isRecording()); // no scan code: not a chord, recording goes on
}

TEST_F(HotkeyRecorderTest, HidingTheRecorderReleasesTheKeyboard)
{
    HotkeyRecorder *recorder = recorderFor(HotkeyAction::firstThird());
    recorder->field()->click();
    recorder->hide();
    // Hiding ends the capture of keys but not the recording itself: the flag stays true while the
    // "a" reaches the edit.
    EXPECT_FALSE(type(Qt::Key_A, Qt::NoModifier, keyA, QStringLiteral("a")));
    EXPECT_TRUE(recorder->isRecording());
    EXPECT_EQ(edit->text(), QStringLiteral("a"));
}

TEST_F(HotkeyRecorderTest, FollowsChangesOfTheStore)
{
    // The changes go straight to the store, without a click on the recorder, so label and clear
    // button have to follow the store and not the recorder's own steps.
    HotkeyRecorder *recorder = recorderFor(HotkeyAction::firstThird());
    bindings.assign({0, 0x1000}, HotkeyAction::firstThird());
    EXPECT_EQ(recorder->label(), QStringLiteral("Ctrl+A"));
    EXPECT_FALSE(recorder->clearButton()->isHidden());
    bindings.clear(HotkeyAction::firstThird());
    EXPECT_EQ(recorder->label(), emDash);
    EXPECT_TRUE(recorder->clearButton()->isHidden());
}

// A chord another program holds does nothing when pressed: its field says so itself, with a
// warning sign and warning-coloured text that stays readable (4.5:1) in both looks, and a
// description a screen reader reads. Whatever a field shows, every field of a column is one width.
TEST_F(HotkeyRecorderTest, AFieldShowsAChordAnotherProgramHoldsAndKeepsItsWidth)
{
    UiCheck::pinFont();
    bindings.setAssignments({{HotkeyAction::firstThird(), {0, 0x1800}}, {HotkeyAction::lastThird(), {1, 0x1800}}});
    // Set by hand, as no manager runs here to find out which chords are held.
    bindings.setHeldElsewhere({HotkeyAction::lastThird()});
    const auto make = [&](const HotkeyAction &action) {
        HotkeyRecorder *recorder = recorderFor(action);
        recorder->setFixedWidth(220);
        return recorder;
    };
    HotkeyRecorder *unbound = make(HotkeyAction::centerThird());
    HotkeyRecorder *bound = make(HotkeyAction::firstThird());
    HotkeyRecorder *held = make(HotkeyAction::lastThird());
    HotkeyRecorder *recording = make(HotkeyAction::fillDisplay());
    recording->setRecording(true);
    window.resize(400, 300);
    window.layout()->activate();
    QApplication::processEvents();
    for (HotkeyRecorder *other : {bound, held, recording})
        EXPECT_EQ(other->field()->width(), unbound->field()->width()) << other->label().toStdString();

    EXPECT_EQ(held->field()->accessibleDescription(), HotkeyConflict::heldElsewhereText());
    EXPECT_EQ(bound->field()->accessibleDescription(), QString());

    // The strongest warm-coloured ink in the field against its own fill; 1 when there is none.
    const auto warningInk = [](QWidget *field) {
        const QImage image = field->grab().toImage();
        const QRgb fill = image.pixel(6, image.height() / 2);
        // 1 is the lowest contrast ratio there is, that of a colour on itself, and it comes back
        // untouched when no pixel passes the test below. That is why the bound field can be
        // compared with exactly 1.0.
        double strongest = 1;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb c = image.pixel(x, y);
                // Warm means that red exceeds blue by more than 90. An orange of 200, 120, 20
                // gives 180 and is measured; a grey has equal channels, gives 0 and is passed
                // over.
                if (qRed(c) - qBlue(c) > 90)
                    strongest = std::max(strongest, DS::contrast(QColor(c), QColor(fill)));
            }
        }
        return strongest;
    };
    for (const Appearance::Scheme scheme : {Appearance::Scheme::Light, Appearance::Scheme::Dark}) {
        SCOPED_TRACE(scheme == Appearance::Scheme::Light ? "light" : "dark");
        UiCheck::applyScheme(&window, scheme);
        EXPECT_GE(warningInk(held->field()), 4.5);
        EXPECT_EQ(warningInk(bound->field()), 1.0);
    }

    bindings.setHeldElsewhere({});
    EXPECT_EQ(held->field()->accessibleDescription(), QString()) << "once free, it is an ordinary chord";
    recording->setRecording(false);
}

// While recording, the prompt's accent words stand on the accent's own tint: they still read.
TEST_F(HotkeyRecorderTest, TheRecordingPromptReadsInBothLooks)
{
    UiCheck::pinFont();
    HotkeyRecorder *recorder = recorderFor(HotkeyAction::fillDisplay());
    recorder->setFixedWidth(220);
    recorder->setRecording(true);
    // Stops here if the prompt is not shown, since the contrast measured below would then belong
    // to some other text.
    ASSERT_EQ(recorder->label(), typing);
    for (const Appearance::Scheme scheme : {Appearance::Scheme::Light, Appearance::Scheme::Dark}) {
        SCOPED_TRACE(scheme == Appearance::Scheme::Light ? "light" : "dark");
        UiCheck::applyScheme(&window, scheme);
        QApplication::processEvents();
        // Converted to a format without transparency, so that plain colours are compared. The
        // rectangle read below drops 4 pixels left and right and 3 above and below: a picture of
        // 200 by 30 is read as 192 by 24.
        const QImage shot = recorder->field()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Inside the outline, where only the fill and the words are.
        const UiCheck::TextReading reading = UiCheck::readText(shot, shot.rect().adjusted(4, 3, -4, -3));
        EXPECT_GE(reading.ratio, DS::textContrast)
            << reading.ink.name().toStdString() << " on " << reading.ground.name().toStdString();
    }
    recorder->setRecording(false);
}
