#include "support/AccessibilityBus.h"
#include "support/AccessibleTree.h"
#include "support/PointerInput.h"
#include "support/RunningProgram.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace RunningProgram;
using namespace PointerInput;

// Selecting a zone on the editor's canvas, through the real program: the zones are found as a
// screen reader finds them, pressed with real pointer input, and the result read back from the
// library file.
namespace {

// The first zone's rectangle of the layout `name` in the library file.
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

} // namespace

TEST(EditorSelection, SelectingAZoneMovesNoZoneAndAPressOnItsCornerResizesIt)
{
    ASSERT_TRUE(QFile::exists(bundledExecutable())) << "build the Paneloom target first";
    XSession x;
    ASSERT_TRUE(x.start()) << x.errorString().toStdString();
    AccessibilityBus buses;
    QString error;
    ASSERT_TRUE(buses.start(x, &error)) << error.toStdString();
    const ScopedEnv sessionBus("DBUS_SESSION_BUS_ADDRESS", buses.sessionAddress());
    ASSERT_TRUE(AccessibleTree::connect());

    QTemporaryDir home;
    ASSERT_TRUE(makeHome(home));
    ASSERT_TRUE(QDir().mkpath(home.filePath(QStringLiteral(".config/Paneloom"))));
    QFile defaults(home.filePath(QStringLiteral(".config/Paneloom/com.orvaneapp.paneloom.json")));
    ASSERT_TRUE(defaults.open(QIODevice::WriteOnly));
    defaults.write(R"({"hasSeenFirstRunTour": true})");
    defaults.close();
    ChildProcess::Options options;
    options.environment = environment(x, home) + buses.environment();
    options.logFile = home.filePath(QStringLiteral("paneloom.log"));
    auto program = ChildProcess::start({bundledExecutable()}, options, &error);
    ASSERT_TRUE(program) << error.toStdString();
    const pid_t pid = program->pid();
    const QString library = home.filePath(QStringLiteral(".local/share/Paneloom/library.json"));

    ASSERT_TRUE(waitUntil([&] { return visibleWindows(x, QStringLiteral("Paneloom")).size() == 1; }, 20s))
        << log(home).toStdString();
    const std::uint32_t main = visibleWindows(x, QStringLiteral("Paneloom")).first();
    const std::optional<QRect> mainFrame = x.outerFrame(main);
    ASSERT_TRUE(mainFrame);
    run(x, {QStringLiteral("xdotool"), QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(main)});

    const auto card = AccessibleTree::find(
        pid,
        [&](const AccessibleTree::Element &e) {
            return e.name == QStringLiteral("Halves") && e.extents.center().x() < mainFrame->left() + 200;
        },
        20s);
    ASSERT_TRUE(card) << "no Halves card\n" << AccessibleTree::dump(pid).toStdString();
    click(x, card->extents.center());
    ASSERT_TRUE(AccessibleTree::findNamed(pid, QString::fromUtf8("Layout canvas — Halves")));

    const auto zoneNamed = [&](const QString &prefix) {
        return AccessibleTree::find(
            pid, [&](const AccessibleTree::Element &e) { return e.name.startsWith(prefix); }, 5s);
    };
    const auto first = zoneNamed(QStringLiteral("Zone 1,"));
    const auto second = zoneNamed(QStringLiteral("Zone 2,"));
    ASSERT_TRUE(first && second) << AccessibleTree::dump(pid).toStdString();

    click(x, first->extents.center());
    // The inspector fills in for the selection; the zones stay where they were drawn.
    ASSERT_TRUE(AccessibleTree::find(
        pid, [](const AccessibleTree::Element &e) { return e.name == QStringLiteral("Delete"); }, 10s))
        << "the zone was not selected\n"
        << AccessibleTree::dump(pid).toStdString();
    const auto firstAfter = zoneNamed(QStringLiteral("Zone 1,"));
    const auto secondAfter = zoneNamed(QStringLiteral("Zone 2,"));
    ASSERT_TRUE(firstAfter && secondAfter);
    EXPECT_EQ(firstAfter->extents, first->extents);
    EXPECT_EQ(secondAfter->extents, second->extents);

    // At once, a press on the selected zone's bottom-trailing corner takes its handle.
    const QRect zone = firstAfter->extents;
    const QPoint corner(zone.right() - 1, zone.bottom() - 1);
    drag(x, corner, corner - QPoint(0, zone.height() / 2));
    QJsonArray stored;
    EXPECT_TRUE(waitUntil(
        [&] {
            stored = firstZoneRect(library, QStringLiteral("Halves"));
            return stored == QJsonArray{QJsonArray{0, 0}, QJsonArray{0.5, 0.5}};
        },
        5s))
        << "the zone was not resized: " << QJsonDocument(stored).toJson().toStdString();
    program->stop(10s);
}
