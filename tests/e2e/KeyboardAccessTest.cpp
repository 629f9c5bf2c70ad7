/*
 * Drives the running program's main window by key, pointer and accessible action, then polls its
 * accessibility tree, its windows and its stored JSON until the expected state appears. The
 * fixture opens the window and waits for the Layouts page, so a test starts with a filled tree;
 * the helpers reread the files on each call. One test checks key chords after a page change, one
 * runs a table of controls in which later rows rely on the page and state left by earlier ones,
 * and one tabs round the window, collecting faults as it goes.
 */
#include "support/AccessibilityBus.h"
#include "support/AccessibleSession.h"
#include "support/MainWindowSession.h"
#include "support/AccessibleTree.h"
#include "support/DesktopInput.h"
#include "support/RunningProgram.h"
#include "support/TabRings.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

using namespace std::chrono_literals;
using namespace RunningProgram;
using namespace DesktopInput;

// The main window driven as a keyboard user and as a screen reader or voice control drive it: a
// page's key equivalents act wherever the focus is in the window, and every kind of control does
// through its accessible action what a click does. Results are read back from the tree and from
// the stored files.
namespace {

using Element = AccessibleTree::Element;

// The program started on the session's accessibility bus, with its main window active on Layouts.
class KeyboardAccess : public AccessibleMainWindowTest
{
protected:
    void SetUp() override
    {
        // A fatal failure inside open() ends only that function; the wrapper makes SetUp stop too,
        // before pid is used to search a tree.
        ASSERT_NO_FATAL_FAILURE(open());
        ASSERT_TRUE(AccessibleTree::findNamed(pid, QStringLiteral("New layout"), {}, 20s))
            << AccessibleTree::dump(pid).toStdString() << log(home).toStdString();
    }

    QString preferencesPath() const
    {
        return home.filePath(QStringLiteral(".config/Paneloom/com.orvaneapp.paneloom.json"));
    }
    QString libraryPath() const { return home.filePath(QStringLiteral(".local/share/Paneloom/library.json")); }

    // A file that can't be opened and one that doesn't parse both give an empty object. A poll
    // that meets either sees missing values and tries again instead of failing.
    static QJsonObject read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
    }
    QJsonObject preferences() const { return read(preferencesPath()); }
    QJsonArray layouts() const { return read(libraryPath()).value(QStringLiteral("layouts")).toArray(); }

    // A control (not the label beside it) with that name.
    static std::function<bool(const Element &)> control(const QString &name)
    {
        // The name is captured by value because the predicate outlives this call: the case table
        // keeps it and runs it later.
        return [name](const Element &e) { return e.name == name && e.role != QStringLiteral("label"); };
    }

};

} // namespace

TEST_F(KeyboardAccess, APagesKeyEquivalentsActAsSoonAsThePageIsChosen)
{
    // Ctrl+, leaves the focus in the header; Ctrl+F still reaches the settings search.
    key(x, QStringLiteral("ctrl+comma"));
    // Finding this control shows that the settings page is up before Ctrl+F is sent; a chord sent
    // earlier could still meet the Layouts page.
    ASSERT_TRUE(AccessibleTree::find(pid, control(QStringLiteral("Snap to screen edges")))) << context();
    key(x, QStringLiteral("ctrl+f"));
    run(x, {QStringLiteral("xdotool"), QStringLiteral("type"), QStringLiteral("gap")});
    // The role is part of the match, so a label or another kind of control called "Zone gap"
    // doesn't pass for the search result.
    EXPECT_TRUE(AccessibleTree::find(pid, [](const Element &e) {
        return e.name == QStringLiteral("Zone gap") && e.role == QStringLiteral("radio button");
    })) << context();

    // Back on Layouts by its header segment, the import chord opens the importer at once.
    const auto layoutsSegment = AccessibleTree::find(pid, [](const Element &e) {
        return e.name == QStringLiteral("Layouts") && e.role == QStringLiteral("radio button");
    });
    ASSERT_TRUE(layoutsSegment) << context();
    click(x, layoutsSegment->extents.center());
    // Waits for the page to be back before the chord, since the click returns without telling
    // whether the page has changed.
    ASSERT_TRUE(AccessibleTree::findNamed(pid, QStringLiteral("New layout"))) << context();
    key(x, QStringLiteral("ctrl+shift+i"));
    EXPECT_TRUE(waitUntil([&] { return !visibleWindows(x, QStringLiteral("Import Layouts")).isEmpty(); }, 10s))
        << context();
}

TEST_F(KeyboardAccess, EveryKindOfControlDoesThroughItsAccessibleActionWhatAClickDoes)
{
    // Rereads the preferences at each call. A key not yet written gives an undefined value, which
    // equals neither true nor false, so waiting for false is not met by a missing setting.
    const auto pref = [&](const char *key) { return preferences().value(QLatin1String(key)); };
    const auto showing = [&](const QString &name) {
        // The name is copied into the returned function, which runs after showing() has returned.
        // The 200 ms limit keeps each look short, as waitUntil does the repeating.
        return [this, name] { return bool(AccessibleTree::findNamed(pid, name, {}, 200ms)); };
    };
    struct Case
    {
        const char *kind;
        // Used twice: to find the control to act on, and to find it again afterwards when its
        // checked state is compared.
        std::function<bool(const Element &)> target;
        std::function<bool()> done;
        // What the control shows afterwards, which must be what was stored (none: not checkable).
        std::optional<bool> checked;
    };
    const auto segment = [](const QString &name) {
        return [name](const Element &e) { return e.name == name && e.role == QStringLiteral("radio button"); };
    };
    // Taken before any row acts, as the count to compare with: from 2 stored layouts, the "button"
    // row is done at exactly 3.
    const qsizetype layoutsAtStart = layouts().size();
    // The order matters. Settings must be open before its switch can be found, "Orange" is awaited
    // once the accent switch is on, and "New layout" needs the return to Layouts.
    const QList<Case> cases = {
        {"header segment", segment(QStringLiteral("Settings")), showing(QStringLiteral("Snap to screen edges")), true},
        {"switch", control(QStringLiteral("Snap to screen edges")),
            [&] { return pref("dragToEdgeEnabled") == QJsonValue(false); }, false},
        {"sidebar row", segment(QStringLiteral("Appearance")), showing(QStringLiteral("Custom accent color")), true},
        {"switch that shows more controls", control(QStringLiteral("Custom accent color")),
            [&] { return pref("useCustomAccent") == QJsonValue(true) && showing(QStringLiteral("Orange"))(); }, true},
        {"swatch", control(QStringLiteral("Orange")),
            [&] {
                // A missing component reads as 0, so red fails until it is stored. Green is
                // compared with a tolerance: 0.5840005 passes, 0.585 does not.
                return pref("customAccentRed").toDouble() == 1
                    && qAbs(pref("customAccentGreen").toDouble() - 0.584) < 1e-6;
            },
            true},
        {"segmented control", segment(QStringLiteral("Dark")),
            [&] { return pref("appearance") == QJsonValue(QStringLiteral("dark")); }, true},
        {"header segment back", segment(QStringLiteral("Layouts")), showing(QStringLiteral("New layout")), true},
        {"button", control(QStringLiteral("New layout")), [&] { return layouts().size() == layoutsAtStart + 1; },
            std::nullopt},
        {"check box", control(QStringLiteral("Auto-fill empty zones")),
            [&] {
                const QJsonArray all = layouts();
                return std::any_of(
                    all.begin(), all.end(), [](const QJsonValue &l) { return l[QStringLiteral("autoFill")].toBool(); });
            },
            true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        // The action is done once and only its result is polled; repeating it on a switch would
        // turn it back. A missing control ends the test, while a wrong result is recorded and the
        // next row still runs.
        ASSERT_TRUE(AccessibleTree::doAction(pid, c.target)) << "no control with an action\n" << context();
        EXPECT_TRUE(waitUntil(c.done, 10s)) << context();
        if (c.checked) {
            EXPECT_TRUE(waitUntil(
                [&] {
                    // Looked up afresh at each poll, because an element found earlier holds the
                    // state it had then. A control not found counts as not yet right.
                    const auto shown = AccessibleTree::find(pid, c.target, 200ms);
                    return shown && shown->checked == *c.checked;
                },
                20s))
                << context();
        }
    }
}

TEST_F(KeyboardAccess, TheWindowOpensOnThePageAndEveryTabStopReportsItsFocusWithANameAndShowsARing)
{
    const auto focused = [&](const std::optional<Element> &previous) {
        return AccessibleTree::find(
            pid,
            [&](const Element &e) {
                return e.focused && (!previous || e.name != previous->name || e.extents != previous->extents);
            },
            3s);
    };
    std::optional<Element> stop = focused(std::nullopt);
    ASSERT_TRUE(stop) << "nothing reads as focused at start\n" << context();
    // Name and role must both match to fail, so focus on something else called "Layouts" is
    // allowed.
    EXPECT_FALSE(stop->name == QStringLiteral("Layouts") && stop->role == QStringLiteral("radio button"))
        << "the window opens on the header's switcher";

    // Round the Layouts page and the header, back to where the focus started; each stop shows a
    // ring on the screen as it takes the focus. The pointer stays off the window.
    pointTo(x, QPoint(frame.right() + 40, frame.bottom() + 40));
    // A copy, since stop moves on with each Tab while this one marks where the round ends.
    const Element first = *stop;
    TabRings rings(x, frame);
    rings.settle(first);
    AccessibleTree::FocusFollower follower(pid);
    QStringList faults;
    // The limit ends the loop even if the focus never comes back to its start.
    for (int step = 1; step <= 100; ++step) {
        key(x, QStringLiteral("Tab"));
        const std::optional<Element> next = follower.next();
        // The step is used up and stop keeps the last element known to have focus, so the next
        // fault still names a real place.
        if (!next) {
            faults << QStringLiteral("Tab %1 from %2 \"%3\": no other element reads as focused")
                          .arg(step)
                          .arg(stop->role, stop->name);
            continue;
        }
        const QString where = QStringLiteral("Tab %1: %2 \"%3\" at %4,%5 %6x%7")
                                  .arg(step)
                                  .arg(next->role, next->name)
                                  .arg(next->extents.x())
                                  .arg(next->extents.y())
                                  .arg(next->extents.width())
                                  .arg(next->extents.height());
        if (next->name.trimmed().isEmpty())
            faults << where + QStringLiteral(": no name");
        // An empty string means no fault; otherwise the text already says which stop it concerns,
        // through where.
        if (const QString fault = rings.moveTo(*next, where); !fault.isEmpty())
            faults << fault;
        stop = next;
        // All three must match, so a control with the same name elsewhere doesn't end the round.
        // The test comes after the checks, so the starting element is itself checked when reached:
        // with 12 stops, at step 12.
        if (next->name == first.name && next->role == first.role && next->extents == first.extents)
            break;
    }
    // Judged once at the end, so one run lists the faults of the whole round rather than stopping
    // at the first.
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString() << "\n" << context();
}
