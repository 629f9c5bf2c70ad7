#include "support/AccessibilityBus.h"
#include "support/AccessibleSession.h"
#include "support/MainWindowSession.h"
#include "support/AccessibleTree.h"
#include "support/DesktopInput.h"
#include "support/RunningProgram.h"
#include "support/ScopedEnv.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace RunningProgram;
using namespace DesktopInput;

// The road from an edit in the layout editor to a moved window, through the real program: the
// page is found the way a screen reader finds it (names and extents over AT-SPI), driven with
// real pointer and key input, and the results are read back from the library file and from the
// window manager's frames.
namespace {

// The layout named `name` in the library file, and whether the active profile binds it to some
// display.
struct Stored
{
    QJsonArray firstZoneRect;
    bool bound = false;
};

std::optional<Stored> readLibrary(const QString &path, const QString &name)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonObject library = QJsonDocument::fromJson(file.readAll()).object();
    QString layoutID;
    Stored stored;
    for (const QJsonValue &layout : library.value(QStringLiteral("layouts")).toArray()) {
        if (layout[QStringLiteral("name")].toString() != name)
            continue;
        layoutID = layout[QStringLiteral("id")].toString();
        stored.firstZoneRect = layout[QStringLiteral("zones")][0][QStringLiteral("rect")].toArray();
        break;
    }
    if (layoutID.isEmpty())
        return std::nullopt;
    const QJsonArray profiles = library.value(QStringLiteral("profiles")).toArray();
    const QString activeID = library.value(QStringLiteral("activeProfileID")).toString();
    for (const QJsonValue &profile : profiles) {
        if (!activeID.isEmpty() && profile[QStringLiteral("id")].toString() != activeID)
            continue;
        for (const QJsonValue &binding : profile[QStringLiteral("bindings")].toArray())
            stored.bound |= binding[QStringLiteral("layoutID")].toString().compare(layoutID, Qt::CaseInsensitive) == 0;
        break;
    }
    return stored;
}

QJsonArray rect(double x, double y, double w, double h)
{
    return QJsonArray{QJsonArray{x, y}, QJsonArray{w, h}};
}

} // namespace

TEST(LayoutEditorRoad, AnEditOnThePageMovesAWindowAndUndoTakesOnlyTheEditBack)
{
    XSession x; // 1920 × 1080 with openbox
    AccessibilityBus buses;
    std::unique_ptr<ScopedEnv> reader;
    ASSERT_NO_FATAL_FAILURE(startAccessibleSession(x, buses, &reader));

    QTemporaryDir home;
    MainWindowSession opened;
    ASSERT_NO_FATAL_FAILURE(openMainWindow(x, home, buses.environment(), &opened));
    const std::unique_ptr<ChildProcess> &program = opened.program;
    const pid_t pid = program->pid();
    const QRect &mainFrame = opened.frame;
    const QString library = home.filePath(QStringLiteral(".local/share/Paneloom/library.json"));

    // 1. Select Halves in the list (the list column along the window's left edge; the templates
    // bar offers a "Halves" too).
    const auto card = AccessibleTree::find(
        pid,
        [&](const AccessibleTree::Element &e) {
            return e.name == QStringLiteral("Halves") && e.extents.center().x() < mainFrame.left() + 200;
        },
        20s);
    ASSERT_TRUE(card) << "no Halves card\n" << AccessibleTree::dump(pid).toStdString() << log(home).toStdString();
    click(x, card->extents.center());
    ASSERT_TRUE(AccessibleTree::findNamed(pid, QString::fromUtf8("Layout canvas — Halves"))) << log(home).toStdString();

    // Tap zone 1, then drag its bottom-trailing handle up to half the height: it snaps to 0.5.
    const auto tapped = AccessibleTree::findNamed(pid, QStringLiteral("Zone 1, Left"));
    ASSERT_TRUE(tapped);
    click(x, tapped->extents.center());
    // A selection fills the inspector below the canvas, which may then give up some height: the
    // zone is looked up again until two looks in a row find it in the same place.
    std::optional<AccessibleTree::Element> zone;
    std::optional<QRect> lastSeen;
    ASSERT_TRUE(waitUntil(
        [&] {
            zone = AccessibleTree::findNamed(pid, QStringLiteral("Zone 1, Left"));
            const bool still = zone && lastSeen == zone->extents;
            lastSeen = zone ? std::optional<QRect>(zone->extents) : std::nullopt;
            return still;
        },
        10s));
    const QPoint corner(zone->extents.x() + zone->extents.width() - 2, zone->extents.y() + zone->extents.height() - 2);
    drag(x, corner, corner - QPoint(0, zone->extents.height() / 2));

    // Bind display 1 with its chip.
    const auto chip = AccessibleTree::find(
        pid, [](const AccessibleTree::Element &e) { return e.name.startsWith(QStringLiteral("Bind to display 1 (")); });
    ASSERT_TRUE(chip) << "no chip for display 1\n"
                      << AccessibleTree::dump(pid).toStdString() << log(home).right(3000).toStdString();
    click(x, chip->extents.center());
    ASSERT_TRUE(AccessibleTree::find(pid, [](const AccessibleTree::Element &e) {
        return e.name == QStringLiteral("Unbind from display 1");
    })) << "the chip did not turn active";

    std::optional<Stored> stored;
    EXPECT_TRUE(waitUntil(
        [&] {
            stored = readLibrary(library, QStringLiteral("Halves"));
            return stored && stored->bound && stored->firstZoneRect == rect(0, 0, 0.5, 0.5);
        },
        20s))
        << QJsonDocument(stored ? stored->firstZoneRect : QJsonArray()).toJson().toStdString() << "library:\n"
        << [&] {
               QFile file(library);
               return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string("(unreadable)");
           }();

    // 2. Move to zone 1 on a focused window.
    auto logo = x.startXlogo();
    ASSERT_TRUE(logo);
    ASSERT_NO_FATAL_FAILURE(activate(x, logo->window));
    run(x, {QStringLiteral("xdotool"), QStringLiteral("key"), QStringLiteral("ctrl+alt+1")});
    EXPECT_TRUE(waitUntil([&] { return x.outerFrame(logo->window) == QRect(0, 0, 960, 540); }, 20s))
        << "frame " << x.outerFrame(logo->window).value_or(QRect()).width() << "x"
        << x.outerFrame(logo->window).value_or(QRect()).height();

    // 3. Undo in the main window takes the resize back and keeps the binding.
    ASSERT_NO_FATAL_FAILURE(activate(x, opened.window));
    run(x, {QStringLiteral("xdotool"), QStringLiteral("key"), QStringLiteral("ctrl+z")});
    EXPECT_TRUE(waitUntil(
        [&] {
            stored = readLibrary(library, QStringLiteral("Halves"));
            return stored && stored->firstZoneRect == rect(0, 0, 0.5, 1);
        },
        20s));
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->bound);
    ASSERT_NO_FATAL_FAILURE(activate(x, logo->window));
    run(x, {QStringLiteral("xdotool"), QStringLiteral("key"), QStringLiteral("ctrl+alt+1")});
    EXPECT_TRUE(waitUntil([&] { return x.outerFrame(logo->window) == QRect(0, 0, 960, 1080); }, 20s))
        << "frame " << x.outerFrame(logo->window).value_or(QRect()).width() << "x"
        << x.outerFrame(logo->window).value_or(QRect()).height();

    x.stopClient(*logo);
    program->stop(10s);
}
