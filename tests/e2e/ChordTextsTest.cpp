/*
 * Starts the program in a new home with the accessibility buses in its environment and walks it
 * from the first start's tips through the General page to the Shortcuts page. Elements looked up
 * in the accessibility tree supply both the texts to check and the points to click, so every step
 * depends on the page the previous click opened. At each of the three stops the expected key names
 * are looked for, then a dump of the whole tree is searched for modifier symbols.
 */
#include "support/AccessibilityBus.h"
#include "support/AccessibleSession.h"
#include "support/AccessibleTree.h"
#include "support/DesktopInput.h"
#include "support/RunningProgram.h"
#include "support/ScopedEnv.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace RunningProgram;

// Chords and modifier keys as a screen reader reads them from the real program on its first
// start: the tips, the Shortcuts page and the drag pickers write them as Linux desktops do.
namespace {

// True as soon as one of the Mac's signs for Control, Option, Shift or Command occurs anywhere in
// the text. Each sign fits in one UTF-16 unit, which is what lets a single QChar stand for it.
bool hasModifierSign(const QString &text)
{
    for (const char16_t sign : {u'\u2303', u'\u2325', u'\u21E7', u'\u2318'}) {
        if (text.contains(QChar(sign)))
            return true;
    }
    return false;
}

} // namespace

TEST(ChordTexts, TheTipsTheShortcutsPageAndThePickersReadCtrlAltAndShift)
{
    XSession x;
    AccessibilityBus buses;
    // Filled in by startAccessibleSession through the pointer. It is declared before the program
    // and so outlives it.
    std::unique_ptr<ScopedEnv> reader;
    ASSERT_NO_FATAL_FAILURE(startAccessibleSession(x, buses, &reader));

    QTemporaryDir home;
    ASSERT_TRUE(makeHome(home));
    QString error;
    auto program = RunningProgram::start(x, home, &error, buses.environment());
    ASSERT_TRUE(program) << error.toStdString();
    const pid_t pid = program->pid();
    // The centre comes from the extents in the element that was found, so each step looks its
    // element up just before clicking it.
    const auto click
        = [&](const AccessibleTree::Element &element) { DesktopInput::click(x, element.extents.center()); };
    const auto named
        = [&](const QString &name) { return [name](const AccessibleTree::Element &e) { return e.name == name; }; };

    // The first start's tips quote the default chords and the snap and span keys.
    const auto hotkeyTip = AccessibleTree::find(
        pid,
        [](const AccessibleTree::Element &e) {
            // Only the opening words are matched here: a tip with a wrongly written chord is still
            // found, and the next check then fails showing its text.
            return e.name.startsWith(QStringLiteral("Send the focused window to a zone with "));
        },
        30s);
    ASSERT_TRUE(hotkeyTip) << AccessibleTree::dump(pid).toStdString() << log(home).toStdString();
    // The spaces at both ends make the chords match whole: "Ctrl+Alt+90" or a further modifier in
    // front would not pass.
    EXPECT_TRUE(hotkeyTip->name.contains(QStringLiteral(" Ctrl+Alt+1 through Ctrl+Alt+9 ")))
        << hotkeyTip->name.toStdString();
    // Both phrases must be in the same element. The span key alone is written "Control", while
    // chords use "Ctrl".
    EXPECT_TRUE(AccessibleTree::find(pid, [](const AccessibleTree::Element &e) {
        return e.name.startsWith(QStringLiteral("Hold Shift while dragging a window"))
            && e.name.contains(QStringLiteral(" Add Control to span"));
    })) << AccessibleTree::dump(pid).toStdString();
    // The dump takes in the rest of the window as well, so a sign outside the two tips fails too.
    QString tree = AccessibleTree::dump(pid);
    EXPECT_FALSE(hasModifierSign(tree)) << tree.toStdString();
    const auto gotIt = AccessibleTree::findNamed(pid, QStringLiteral("Got it"), QStringLiteral("push button"));
    ASSERT_TRUE(gotIt);
    ASSERT_NO_FATAL_FAILURE(click(*gotIt));

    // The drag pickers, on the General page of the settings.
    const auto settings = AccessibleTree::find(pid, named(QStringLiteral("Settings")), 10s);
    ASSERT_TRUE(settings) << AccessibleTree::dump(pid).toStdString();
    ASSERT_NO_FATAL_FAILURE(click(*settings));
    const auto general = AccessibleTree::findNamed(pid, QStringLiteral("General"), QStringLiteral("radio button"));
    ASSERT_TRUE(general) << AccessibleTree::dump(pid).toStdString();
    ASSERT_NO_FATAL_FAILURE(click(*general));
    // A picker's choice reads as the key it shows.
    for (const QString &key : {QStringLiteral("Shift"), QStringLiteral("Control")}) {
        // The key is compared with the combo box's value, not its name, as the value is what a
        // reader speaks for the current choice.
        EXPECT_TRUE(AccessibleTree::find(pid, [&](const AccessibleTree::Element &e) {
            return e.role == QLatin1String("combo box") && e.value == key;
        })) << key.toStdString() << "\n"
            << AccessibleTree::dump(pid).toStdString();
    }
    tree = AccessibleTree::dump(pid);
    EXPECT_FALSE(hasModifierSign(tree)) << tree.toStdString();

    // Every chord of the Shortcuts page.
    const auto shortcuts = AccessibleTree::findNamed(pid, QStringLiteral("Shortcuts"), QStringLiteral("radio button"));
    ASSERT_TRUE(shortcuts) << AccessibleTree::dump(pid).toStdString();
    ASSERT_NO_FATAL_FAILURE(click(*shortcuts));
    EXPECT_TRUE(AccessibleTree::findNamed(pid, QStringLiteral("Ctrl+Alt+1"), QStringLiteral("push button")))
        << AccessibleTree::dump(pid).toStdString();
    // An arrow key is the case where a chord could end in a symbol; it has to be the word "Left".
    EXPECT_TRUE(AccessibleTree::findNamed(pid, QStringLiteral("Ctrl+Alt+Left"), QStringLiteral("push button")))
        << AccessibleTree::dump(pid).toStdString();
    tree = AccessibleTree::dump(pid);
    EXPECT_FALSE(hasModifierSign(tree)) << tree.toStdString();

    program->stop(10s);
}
