#include "Persistence/LayoutStore.h"
#include "support/AccessibleSession.h"
#include "support/MainWindowSession.h"
#include "support/DesktopInput.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cmath>

#include <signal.h>

using namespace std::chrono_literals;
using namespace RunningProgram;
using namespace DesktopInput;

// Selecting a zone on the editor's canvas, through the real program: the zones are found as a
// screen reader finds them (names and extents over AT-SPI), pressed with real pointer input, and
// the edit read back from the library file.
namespace {

constexpr int zoneCount = 4; // the seeded 2×2 grid

// The first zone's rectangle, [[x, y], [w, h]], of the layout `name` in the library file.
QJsonArray firstZoneRect(const QString &path, const QString &name)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    for (const QJsonValue &layout :
        QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("layouts")).toArray()) {
        if (layout[QStringLiteral("name")].toString() == name)
            return layout[QStringLiteral("zones")][0][QStringLiteral("rect")].toArray();
    }
    return {};
}

// Every zone tile's extents on the screen, in zone order, for zones that all have names; empty
// when one is missing.
QList<QRect> zoneExtents(pid_t pid, int zones = zoneCount)
{
    QList<QRect> extents;
    for (int i = 1; i <= zones; ++i) {
        const QString prefix = QStringLiteral("Zone %1,").arg(i);
        const auto zone = AccessibleTree::find(
            pid, [&](const AccessibleTree::Element &e) { return e.name.startsWith(prefix); }, 20s);
        if (!zone)
            return {};
        extents.append(zone->extents);
    }
    return extents;
}

// The extents of the canvas, then of every zone tile.
QList<QRect> canvasAndZones(pid_t pid, const QString &layoutName, int zones)
{
    const auto canvas = AccessibleTree::findNamed(pid, QString::fromUtf8("Layout canvas — ") + layoutName, {}, 20s);
    const QList<QRect> tiles = zoneExtents(pid, zones);
    if (!canvas || tiles.isEmpty())
        return {};
    return QList<QRect>{canvas->extents} + tiles;
}

std::string listed(const QList<QRect> &rects)
{
    QString text;
    for (const QRect &r : rects)
        text += QStringLiteral("(%1,%2 %3×%4) ").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    return text.toStdString();
}

} // namespace

using EditorSelection = AccessibleMainWindowTest;

TEST_F(EditorSelection, SelectingAZoneMovesNoZoneAndAPressOnItsCornerResizesIt)
{
    ASSERT_NO_FATAL_FAILURE(open());
    const QRect &mainFrame = frame;
    const QString library = home.filePath(QStringLiteral(".local/share/Paneloom/library.json"));
    const QString grid = QString::fromUtf8("2×2 Grid");

    // The grid's card in the list along the window's left edge (the templates bar has its own).
    const auto card = AccessibleTree::find(
        pid,
        [&](const AccessibleTree::Element &e) {
            return e.name == grid && e.extents.center().x() < mainFrame.left() + 200;
        },
        20s);
    ASSERT_TRUE(card) << "no grid card\n" << AccessibleTree::dump(pid).toStdString();
    click(x, card->extents.center());
    ASSERT_TRUE(AccessibleTree::findNamed(pid, QString::fromUtf8("Layout canvas — ") + grid))
        << AccessibleTree::dump(pid).toStdString();
    const auto hint = [&] {
        return AccessibleTree::find(
            pid, [](const AccessibleTree::Element &e) { return e.name.startsWith(QStringLiteral("Click a zone")); },
            10s);
    };
    ASSERT_TRUE(hint()) << "the inspector shows no hint without a selection";

    const QList<QRect> unselected = zoneExtents(pid);
    ASSERT_EQ(unselected.size(), zoneCount) << AccessibleTree::dump(pid).toStdString();

    // A click selects zone 1; the inspector fills in below the canvas and no zone moves.
    click(x, unselected[0].center());
    ASSERT_TRUE(AccessibleTree::findNamed(pid, QStringLiteral("Delete"), {}, 10s))
        << "the zone was not selected\n"
        << AccessibleTree::dump(pid).toStdString();
    const QList<QRect> selected = zoneExtents(pid);
    EXPECT_EQ(selected, unselected) << "before: " << listed(unselected) << "\nafter:  " << listed(selected);

    // A press on the selected zone's bottom-trailing corner, where it was drawn before the
    // selection, takes the handle: the drag resizes the zone and its top-leading corner stays.
    const QRect zone = unselected[0];
    const QPoint corner(zone.right() - 1, zone.bottom() - 1);
    drag(x, corner, corner - QPoint(0, zone.height() / 4));
    QJsonArray stored;
    EXPECT_TRUE(waitUntil(
        [&] {
            stored = firstZoneRect(library, grid);
            const double height = stored[1][1].toDouble(0.5);
            return stored[0] == QJsonArray{0, 0} && stored[1][0].toDouble() == 0.5 && height > 0 && height < 0.5;
        },
        10s))
        << "the zone was not resized from its corner: " << QJsonDocument(stored).toJson().toStdString();

    // The resized zone is drawn from the same top-leading point; the others stay where they were.
    QList<QRect> resized;
    EXPECT_TRUE(waitUntil(
        [&] {
            resized = zoneExtents(pid);
            return resized.size() == zoneCount && resized[0].height() < zone.height();
        },
        10s))
        << listed(resized);
    ASSERT_EQ(resized.size(), zoneCount);
    EXPECT_EQ(resized[0].topLeft(), zone.topLeft());
    EXPECT_EQ(resized[0].width(), zone.width());
    EXPECT_EQ(resized.mid(1), unselected.mid(1)) << listed(resized);

    // A click on the canvas' margin clears the selection; the inspector shows its hint again and
    // still no zone moves.
    click(x, QPoint(zone.left() - 8, zone.top() + 8));
    ASSERT_TRUE(hint()) << "the selection was not cleared\n" << AccessibleTree::dump(pid).toStdString();
    const QList<QRect> deselected = zoneExtents(pid);
    EXPECT_EQ(deselected, resized) << "before: " << listed(resized) << "\nafter:  " << listed(deselected);
}

// The strip below the canvas keeps its height whether a zone is selected or not, at every window
// size, from the page's first selection on, also where its hint is longer than the row: the
// canvas and its zones stay where they are.
TEST_F(EditorSelection, SelectingAndDeselectingMovesNeitherTheCanvasNorAZoneAtAnyWindowSize)
{
    const QString name = QStringLiteral("Long names");
    ASSERT_NO_FATAL_FAILURE(open([&](const QTemporaryDir &home) {
        LayoutStore store(home.filePath(QStringLiteral(".local/share/Paneloom/library.json")));
        Layout layout{QUuid::createUuid(), name,
            {Zone{QUuid::createUuid(), QRectF(0, 0, 0.5, 1), QStringLiteral("A zone with a rather long name")},
                Zone{QUuid::createUuid(), QRectF(0.5, 0, 0.5, 1), QStringLiteral("Web")}},
            false};
        store.setLayouts({layout});
        store.save();
    }));
    const auto hintShown = [&](std::chrono::milliseconds timeout = 10s) {
        return bool(AccessibleTree::find(
            pid, [](const AccessibleTree::Element &e) { return e.name.startsWith(QStringLiteral("Click a zone")); },
            timeout));
    };
    // The tree is published a while after the window shows.
    ASSERT_TRUE(hintShown(30s)) << context();

    for (const QSize size : {QSize(1000, 700), QSize(1280, 800), QSize(1300, 820), QSize(1600, 1000)}) {
        SCOPED_TRACE(QStringLiteral("%1×%2").arg(size.width()).arg(size.height()).toStdString());
        run(x, {QStringLiteral("xdotool"), QStringLiteral("windowsize"), QString::number(window),
                   QString::number(size.width()), QString::number(size.height())});
        // The page made anew, so that each size meets its first selection.
        for (const QString &segment : {QStringLiteral("Settings"), QStringLiteral("Layouts")}) {
            ASSERT_TRUE(AccessibleTree::doAction(pid, [&](const AccessibleTree::Element &e) {
                return e.name == segment && e.role == QStringLiteral("radio button");
            })) << context();
        }
        // Placed once two looks in a row read the canvas the same.
        QList<QRect> placed;
        QList<QRect> lastSeen;
        ASSERT_TRUE(waitUntil(
            [&] {
                placed = canvasAndZones(pid, name, 2);
                const bool still = placed.size() == 3 && placed == lastSeen;
                lastSeen = placed;
                return still;
            },
            20s))
            << context();
        ASSERT_TRUE(hintShown()) << context();

        click(x, placed[1].center());
        ASSERT_TRUE(AccessibleTree::findNamed(pid, QStringLiteral("Delete"), {}, 10s))
            << "the zone was not selected\n"
            << context();
        const QList<QRect> selected = canvasAndZones(pid, name, 2);
        EXPECT_EQ(selected, placed) << "before: " << listed(placed) << "\nselected: " << listed(selected);

        // A click on the canvas' margin, left of the first zone, clears the selection.
        click(x, QPoint(placed[1].left() - 8, placed[1].center().y()));
        ASSERT_TRUE(hintShown()) << "the selection was not cleared\n" << context();
        const QList<QRect> deselected = canvasAndZones(pid, name, 2);
        EXPECT_EQ(deselected, placed) << "before: " << listed(placed) << "\ndeselected: " << listed(deselected);
    }
}

// A held arrow key: the server repeats the press, and every press it sends moves the selected
// zone by one step; the whole hold is one undo step, even when the program stalls during it. The presses are counted by a second client
// listening on the program's window.
TEST_F(EditorSelection, HoldingAnArrowKeyNudgesOnceForEveryPressTheServerSends)
{
    const QString name = QStringLiteral("Nudged");
    constexpr double startX = 0.1;
    ASSERT_NO_FATAL_FAILURE(open([&](const QTemporaryDir &home) {
        LayoutStore store(home.filePath(QStringLiteral(".local/share/Paneloom/library.json")));
        store.setLayouts({Layout{QUuid::createUuid(), name,
            {Zone{QUuid::createUuid(), QRectF(startX, 0.1, 0.3, 0.3), QStringLiteral("Moving")}}, false}});
        store.save();
    }));
    const QString library = home.filePath(QStringLiteral(".local/share/Paneloom/library.json"));
    const auto storedX = [&] { return firstZoneRect(library, name)[0][0].toDouble(-1); };
    QList<QRect> zone;
    ASSERT_TRUE(waitUntil([&] { return (zone = zoneExtents(pid, 1)).size() == 1; }, 30s)) << context();
    // A click selects the zone and gives the canvas the keys.
    click(x, zone[0].center());
    ASSERT_TRUE(AccessibleTree::findNamed(pid, QStringLiteral("Delete"), {}, 10s)) << "not selected\n" << context();

    // One press: the length of one step.
    key(x, QStringLiteral("Right"));
    ASSERT_TRUE(waitUntil([&] { return storedX() > startX; }, 10s)) << context();
    const double afterOne = storedX();
    const double step = afterOne - startX;
    // Presses less than half a second apart share an undo step; the hold below must start its
    // own. The save came at least its delay after the press, so this pause counts from later than
    // the press, however slowly the program took it.
    QThread::msleep(700);

    QString error;
    const QString events = home.filePath(QStringLiteral("key-events.txt"));
    const auto listener = ChildProcess::start({QStringLiteral("stdbuf"), QStringLiteral("-oL"), QStringLiteral("xev"),
                                                  QStringLiteral("-id"), QString::number(window),
                                                  QStringLiteral("-event"), QStringLiteral("keyboard")},
        {x.environment(), events}, &error);
    ASSERT_TRUE(listener) << error.toStdString();
    const auto presses = [&](const QString &keysym) {
        QFile file(events);
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        int count = 0;
        for (const QString &event : QString::fromUtf8(file.readAll()).split(QStringLiteral("\n\n"))) {
            if (event.trimmed().startsWith(QStringLiteral("KeyPress event")) && event.contains(keysym))
                ++count;
        }
        return count;
    };
    // The listener hears a Shift press once it listens; Shift alone moves nothing.
    ASSERT_TRUE(waitUntil(
        [&] {
            key(x, QStringLiteral("shift"));
            return presses(QStringLiteral(", Shift_L)")) > 0;
        },
        15s))
        << "xev heard nothing";

    run(x, {QStringLiteral("xset"), QStringLiteral("r"), QStringLiteral("rate"), QStringLiteral("250"),
               QStringLiteral("25")});
    run(x, {QStringLiteral("xdotool"), QStringLiteral("keydown"), QStringLiteral("Right")});
    // Midway the program is held up for longer than the pause that splits a run, as a busy
    // machine may hold it: the presses queue up meanwhile and are handled in one go after it,
    // and they are still one run, since the user made them without a pause.
    QThread::msleep(800);
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    QThread::msleep(1200);
    ASSERT_EQ(::kill(pid, SIGCONT), 0);
    QThread::msleep(1000);
    run(x, {QStringLiteral("xdotool"), QStringLiteral("keyup"), QStringLiteral("Right")});

    // Saved once the presses pause; the zone moved by as many steps as the server sent presses.
    const QString right = QStringLiteral(", Right)");
    int sent = 0;
    double moved = 0;
    const bool matched = waitUntil(
        [&] {
            sent = presses(right);
            moved = (storedX() - afterOne) / step;
            return sent > 1 && std::abs(moved - sent) < 0.5;
        },
        20s);
    EXPECT_TRUE(matched) << "the server sent " << sent << " presses of Right; the zone moved " << moved
                         << " steps\n"
                         << log(home).right(3000).toStdString();

    // The hold is one undo step: one Ctrl+Z takes the zone back to where the single press left it.
    key(x, QStringLiteral("ctrl+z"));
    EXPECT_TRUE(waitUntil([&] { return std::abs(storedX() - afterOne) < step / 2; }, 10s))
        << "after one undo the zone is at " << storedX() << ", not " << afterOne;
}
