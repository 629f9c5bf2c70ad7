#include "Models/DisplayProfile.h"
#include "Models/Layout.h"
#include "Models/WindowSession.h"
#include "Persistence/LayoutStore.h"
#include "Persistence/SessionStore.h"
#include "support/AppRules.h"
#include "support/DesktopInput.h"
#include "support/MainWindowSession.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace RunningProgram;
using namespace DesktopInput;

// What a screen reader reaches of the real program by walking its accessibility tree from the
// desktop, read over AT-SPI: the template bar's arrows, every open menu and its items, names as
// the user typed them, and the controls of list rows told apart by the row they belong to.
namespace {

using Element = AccessibleTree::Element;

// A name that holds everything a toolkit might take for a mark: an ampersand, a tag, an entity
// and a placeholder.
const QString markedName = QStringLiteral("A & <b>B</b> &amp; %1");

QString libraryFile(const QTemporaryDir &home)
{
    return home.filePath(QStringLiteral(".local/share/Paneloom/library.json"));
}

QString scenesFile(const QTemporaryDir &home)
{
    return home.filePath(QStringLiteral(".local/share/Paneloom/sessions.json"));
}

Layout twoColumns(const QString &name)
{
    return Layout{QUuid::createUuid(), name,
        {Zone{QUuid::createUuid(), QRectF(0, 0, 0.5, 1), QStringLiteral("Left")},
            Zone{QUuid::createUuid(), QRectF(0.5, 0, 0.5, 1), QStringLiteral("Right")}},
        false};
}

// Scenes saved an hour apart, the first named the newest.
void seedScenes(const QTemporaryDir &home, const QStringList &names)
{
    SessionStore scenes(scenesFile(home));
    QList<WindowSession> list;
    const QDateTime now = QDateTime::currentDateTimeUtc().addSecs(-3600 * 24);
    for (qsizetype i = 0; i < names.size(); ++i)
        list.append(WindowSession{QUuid::createUuid(), names[i], now.addSecs(-3600 * i), {}, false});
    scenes.setSessions(list);
    scenes.save();
}

bool isRadio(const Element &e, const QString &name)
{
    return e.name == name && e.role == QStringLiteral("radio button");
}

// An item of an open menu, not of the menu bar.
bool isMenuItem(const Element &e)
{
    return e.role == QStringLiteral("menu item")
        && (e.parentRole == QStringLiteral("popup menu") || e.parentRole == QStringLiteral("menu"));
}

// A row or a section of a page as the tree shows it: a named group.
bool isGroup(const Element &e)
{
    return e.role == QStringLiteral("grouping") || e.role == QStringLiteral("panel");
}

class ReaderReach : public AccessibleMainWindowTest
{
protected:
    // Shows a section of the main window (Layouts, Settings) or of the settings (Scenes, ...).
    void show(const QString &segment)
    {
        ASSERT_TRUE(AccessibleTree::doAction(
            pid, [&](const Element &e) { return isRadio(e, segment); }, {}, 20s))
            << context();
        ASSERT_TRUE(AccessibleTree::find(pid, [&](const Element &e) { return e.checked && isRadio(e, segment); }))
            << context();
    }

    // The names of the menu items showing now, in tree order.
    QStringList menuItems() const
    {
        QStringList names;
        for (const Element &e : AccessibleTree::findAll(pid, isMenuItem))
            names << e.name;
        return names;
    }

    // Closes whatever menu is open with Escape, and waits until the tree has no menu item left.
    void closeMenus()
    {
        for (int tries = 0; tries < 3 && !menuItems().isEmpty(); ++tries) {
            key(x, QStringLiteral("Escape"));
            waitUntil([&] { return menuItems().isEmpty(); }, 5s);
        }
        ASSERT_TRUE(menuItems().isEmpty()) << context();
    }

    void resizeWindow(int width, int height)
    {
        run(x,
            {QStringLiteral("xdotool"), QStringLiteral("windowsize"), QString::number(window), QString::number(width),
                QString::number(height)});
        ASSERT_TRUE(waitUntil(
            [&] {
                const std::optional<QSize> size = windowSize(x, window);
                return size && *size == QSize(width, height);
            },
            10s));
    }
};

} // namespace

// At 1000×700 the bar shows some of the starters; its arrows are named buttons in the tree while
// they show, and a press on them from the tree moves the bar along until the far starters show.
TEST_F(ReaderReach, TheTemplateBarsArrowsAreButtonsInTheTreeThatScrollTheBar)
{
    ASSERT_NO_FATAL_FAILURE(open([](const QTemporaryDir &home) {
        LayoutStore store(libraryFile(home));
        store.setLayouts({twoColumns(QStringLiteral("Desk"))});
        store.save();
    }));
    ASSERT_NO_FATAL_FAILURE(resizeWindow(1000, 700));
    const auto chip = [&](const QString &name) {
        return bool(AccessibleTree::find(
            pid, [&](const Element &e) { return e.name == name && e.role == QStringLiteral("push button"); }, 2s));
    };
    const QString first = QStringLiteral("Halves");
    const QString last = QString::fromUtf8("3×3 Grid");
    const QString next = QStringLiteral("Next Templates");
    const QString previous = QStringLiteral("Previous Templates");
    ASSERT_TRUE(AccessibleTree::find(
        pid, [&](const Element &e) { return e.name == first; }, 30s))
        << context();
    ASSERT_FALSE(chip(last)) << "the bar shows every starter at 1000×700\n" << context();

    // Onwards from the start: only the next arrow is there, and presses bring the last starter.
    ASSERT_TRUE(AccessibleTree::findNamed(pid, next, QStringLiteral("push button"), 10s))
        << "no next arrow in the tree\n"
        << context();
    EXPECT_FALSE(AccessibleTree::findNamed(pid, previous, {}, 1s)) << context();
    int presses = 0;
    for (; presses < 12 && !chip(last); ++presses) {
        ASSERT_TRUE(AccessibleTree::doAction(
            pid, [&](const Element &e) { return e.name == next; }, {}, 5s))
            << "the next arrow went before the last starter showed\n"
            << context();
    }
    EXPECT_TRUE(chip(last)) << "pressed " << presses << " times\n" << context();
    EXPECT_GT(presses, 0);
    EXPECT_FALSE(AccessibleTree::findNamed(pid, next, {}, 2s)) << "the next arrow stays at the end\n" << context();

    // And back again with the other arrow.
    ASSERT_TRUE(AccessibleTree::findNamed(pid, previous, QStringLiteral("push button"), 10s)) << context();
    for (presses = 0; presses < 12 && !chip(first); ++presses) {
        ASSERT_TRUE(AccessibleTree::doAction(
            pid, [&](const Element &e) { return e.name == previous; }, {}, 5s))
            << context();
    }
    EXPECT_TRUE(chip(first)) << context();
    EXPECT_FALSE(AccessibleTree::findNamed(pid, previous, {}, 2s)) << context();
}

// Every menu the program opens is in the tree while it shows, with its items named as they read;
// an item pressed from the tree does what choosing it does, and the menu goes.
TEST_F(ReaderReach, EveryOpenMenuIsInTheTreeWithItsItems)
{
    std::unique_ptr<ChildProcess> tray;
    ASSERT_NO_FATAL_FAILURE(open([&](const QTemporaryDir &home) {
        LayoutStore store(libraryFile(home));
        store.setLayouts({twoColumns(QStringLiteral("Desk"))});
        store.save();
        seedScenes(home, {QStringLiteral("Morning")});
        QString error;
        tray = startTray(x, home, &error);
        ASSERT_TRUE(tray) << error.toStdString();
        ASSERT_TRUE(waitUntil([&] { return bool(trayPanel(x)); }, 10s));
    }));
    const auto element = [&](const QString &name, const QString &role = {}) {
        const auto found = AccessibleTree::findNamed(pid, name, role, 20s);
        return found ? found->extents : QRect();
    };

    struct Case
    {
        const char *menu;
        std::function<void()> open; // shows the menu with real input
        QStringList items; // some of its items
    };
    const QList<Case> cases = {
        {"layout card",
            [&] {
                show(QStringLiteral("Layouts"));
                // The card in the list along the window's left edge.
                const auto card = AccessibleTree::find(
                    pid,
                    [&](const Element &e) {
                        return e.name == QStringLiteral("Desk") && e.extents.center().x() < frame.left() + 300;
                    },
                    20s);
                ASSERT_TRUE(card) << context();
                click(x, card->extents.center(), 3);
            },
            {QString::fromUtf8("Edit Name…"), QStringLiteral("Duplicate"), QStringLiteral("Apply Layout to Display"),
                QStringLiteral("Delete")}},
        {"zone",
            [&] {
                const auto zone = AccessibleTree::find(
                    pid, [](const Element &e) { return e.name.startsWith(QStringLiteral("Zone 1,")); }, 20s);
                ASSERT_TRUE(zone) << context();
                click(x, zone->extents.center(), 3);
            },
            {QString::fromUtf8("Edit Name…"), QStringLiteral("Resize to"), QStringLiteral("Duplicate Zone"),
                QStringLiteral("Delete")}},
        {"import and export", [&] { click(x, element(QStringLiteral("Import or export layouts")).center()); },
            {QString::fromUtf8("Export “Desk”…"), QString::fromUtf8("Export All Layouts…"),
                QString::fromUtf8("Import Layouts…")}},
        {"tray",
            [&] {
                const std::optional<QString> panel = trayPanel(x);
                std::optional<QRect> icon;
                ASSERT_TRUE(panel && waitUntil([&] { return bool(icon = trayIcon(x, *panel)); }, 15s));
                ASSERT_TRUE(openTrayMenu(x, *icon)) << log(home).toStdString();
            },
            {QString::fromUtf8("Edit Layouts…"), QStringLiteral("Scenes"), QStringLiteral("Tile Windows into Layout"),
                QString::fromUtf8("Settings…")}},
        {"scene row",
            [&] {
                show(QStringLiteral("Settings"));
                show(QStringLiteral("Scenes"));
                click(x, element(QStringLiteral("More actions")).center());
            },
            {QString::fromUtf8("Edit Name…"), QStringLiteral("Delete")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.menu);
        ASSERT_NO_FATAL_FAILURE(c.open());
        QStringList shown;
        waitUntil(
            [&] {
                shown = menuItems();
                return std::all_of(
                    c.items.begin(), c.items.end(), [&](const QString &item) { return shown.contains(item); });
            },
            15s);
        for (const QString &item : c.items) {
            EXPECT_TRUE(shown.contains(item))
                << item.toStdString() << " is not in the tree: " << shown.join(u'|').toStdString() << "\n"
                << context();
        }
        if (std::string(c.menu) != "scene row") {
            ASSERT_NO_FATAL_FAILURE(closeMenus());
        }
    }

    // The scene row's Delete, pressed from the tree, asks as choosing it does; the menu goes.
    ASSERT_TRUE(AccessibleTree::doAction(
        pid, [](const Element &e) { return isMenuItem(e) && e.name == QStringLiteral("Delete"); }, {}, 10s))
        << context();
    EXPECT_TRUE(AccessibleTree::findNamed(pid, QStringLiteral("Delete this scene?"), {}, 10s)) << context();
    EXPECT_TRUE(waitUntil([&] { return menuItems().isEmpty(); }, 10s)) << context();
    tray->stop();
}

// A name is shown as typed wherever it appears: in the list, the canvas's name, the export item
// of the share menu, a scene's row and its delete question; and a template's tooltip says
// "Top & Bottom" as it is written.
TEST_F(ReaderReach, NamesReadAsTypedWhereverTheyAppear)
{
    ASSERT_NO_FATAL_FAILURE(open([](const QTemporaryDir &home) {
        LayoutStore store(libraryFile(home));
        store.setLayouts({twoColumns(markedName)});
        store.save();
        seedScenes(home, {markedName});
    }));
    struct Place
    {
        const char *where;
        QString name;
        QString role; // empty: any
    };
    const auto read = [&](const QList<Place> &places) {
        for (const Place &place : places) {
            EXPECT_TRUE(AccessibleTree::findNamed(pid, place.name, place.role, 15s))
                << place.where << ": no \"" << place.name.toStdString() << "\"\n"
                << context();
        }
    };
    read({
        {"layout list", markedName, QStringLiteral("list item")},
        {"canvas", QString::fromUtf8("Layout canvas — ") + markedName, {}},
    });

    // A template's tooltip, read where it shows.
    const auto chip = AccessibleTree::findNamed(pid, QStringLiteral("Top & Bottom"), QStringLiteral("push button"));
    ASSERT_TRUE(chip) << context();
    pointTo(x, chip->extents.center() + QPoint(2, 0));
    pointTo(x, chip->extents.center());
    read({{"template tooltip", QString::fromUtf8("Replace the layout with the “Top & Bottom” template"), {}}});

    const auto share = AccessibleTree::findNamed(pid, QStringLiteral("Import or export layouts"));
    ASSERT_TRUE(share) << context();
    click(x, share->extents.center());
    read({{"share menu", QString::fromUtf8("Export “") + markedName + QString::fromUtf8("”…"),
        QStringLiteral("menu item")}});
    key(x, QStringLiteral("Escape"));

    show(QStringLiteral("Settings"));
    show(QStringLiteral("Scenes"));
    read({{"scene row", markedName, QStringLiteral("label")}});
    const auto more = AccessibleTree::findNamed(pid, QStringLiteral("More actions"));
    ASSERT_TRUE(more) << context();
    click(x, more->extents.center());
    ASSERT_TRUE(AccessibleTree::findNamed(pid, QStringLiteral("Delete"), QStringLiteral("menu item"))) << context();
    key(x, QStringLiteral("Down"));
    key(x, QStringLiteral("Down"));
    key(x, QStringLiteral("Return"));
    read({{"delete question",
        QStringLiteral("\"%1\" will be permanently removed.").replace(QStringLiteral("%1"), markedName), {}}});
}

// Each control of a list row, and each picker of a display's section, is told apart by the
// record it belongs to: the row or section is a group named by its record. The rows are listed
// in the tree in the order they show, also after a scene is saved while the page is open.
TEST_F(ReaderReach, RowControlsAreToldApartByTheirRecordAndListedInTheirOrder)
{
    const QString home1 = QStringLiteral("Home"), work = QStringLiteral("Work");
    ASSERT_NO_FATAL_FAILURE(open([&](const QTemporaryDir &home) {
        // Two displays side by side.
        for (const auto &[name, geometry, output] : {std::tuple{"PL-LEFT", "960/254x1080/286+0+0", "screen"},
                 std::tuple{"PL-RIGHT", "960/254x1080/286+960+0", "none"}}) {
            const auto set = x.run({QStringLiteral("xrandr"), QStringLiteral("--setmonitor"), QLatin1String(name),
                QLatin1String(geometry), QLatin1String(output)});
            ASSERT_EQ(set.exitCode, 0) << set.err.toStdString();
        }
        LayoutStore store(libraryFile(home));
        store.setLayouts({twoColumns(QStringLiteral("Desk"))});
        store.upsert(AppRules::placing(QStringLiteral("org.example.Editor"), QStringLiteral("Editor"), 0));
        store.upsert(AppRules::placing(QStringLiteral("org.example.Terminal"), QStringLiteral("Terminal"), 1));
        const DisplayProfile active{QUuid::createUuid(), home1, {}, std::nullopt};
        store.setProfiles({active, DisplayProfile{QUuid::createUuid(), work, {}, std::nullopt}});
        store.setActiveProfileID(active.id);
        store.save();
        seedScenes(home, {QStringLiteral("Morning"), QStringLiteral("Evening")});
    }));
    show(QStringLiteral("Settings"));

    struct Controls
    {
        QStringList names;
        QStringList records; // the groups that hold one each, in any order
    };
    struct Page
    {
        QString section;
        QList<Controls> controls;
    };
    const QStringList scenes = {QStringLiteral("Morning"), QStringLiteral("Evening")};
    const QStringList displays = {QString::fromUtf8("Display 1 — PL-LEFT"), QString::fromUtf8("Display 2 — PL-RIGHT")};
    const QList<Page> pages = {
        {QStringLiteral("Scenes"),
            {{{QStringLiteral("Run"), QStringLiteral("More actions"), QStringLiteral("Open missing apps")}, scenes}}},
        {QStringLiteral("Apps"),
            {{{QStringLiteral("Remove rule"), QStringLiteral("Display"), QStringLiteral("Zone"),
                  QStringLiteral("Skip drag-to-snap"), QStringLiteral("Auto-place new windows")},
                {QStringLiteral("Editor"), QStringLiteral("Terminal")}}}},
        {QStringLiteral("Profiles"),
            {{{QStringLiteral("Edit profile name"), QStringLiteral("Delete this profile"),
                  QString::fromUtf8("Layout for display 1 — PL-LEFT"),
                  QString::fromUtf8("Layout for display 2 — PL-RIGHT"), QStringLiteral("Auto-restore window session")},
                 {home1, work}},
                {{QStringLiteral("Activate")}, {work}}}},
        {QStringLiteral("Workspaces"), {{{QStringLiteral("Layout for Workspace 1")}, displays}}},
    };
    for (const Page &page : pages) {
        SCOPED_TRACE(page.section.toStdString());
        show(page.section);
        for (const Controls &controls : page.controls) {
            for (const QString &name : controls.names) {
                SCOPED_TRACE(name.toStdString());
                QList<Element> found;
                waitUntil(
                    [&] {
                        found = AccessibleTree::findAll(
                            pid, [&](const Element &e) { return e.name == name && e.role != QStringLiteral("label"); });
                        return found.size() == controls.records.size();
                    },
                    10s);
                QStringList holders;
                for (const Element &e : found) {
                    const auto holder = std::find_if(e.within.begin(), e.within.end(),
                        [&](const QString &group) { return controls.records.contains(group); });
                    holders << (holder == e.within.end() ? QStringLiteral("(none: %1)").arg(e.within.join(u'/'))
                                                         : *holder);
                }
                QStringList expected = controls.records;
                holders.sort();
                expected.sort();
                EXPECT_EQ(holders, expected) << "the " << name.toStdString() << " controls are held by "
                                             << holders.join(u'|').toStdString() << "\n"
                                             << context();
            }
        }
    }

    // A scene saved now shows first, and the tree lists it first.
    show(QStringLiteral("Scenes"));
    const auto save = AccessibleTree::findNamed(pid, QString::fromUtf8("Save Scene…"), QStringLiteral("push button"));
    ASSERT_TRUE(save) << context();
    click(x, save->extents.center());
    ASSERT_TRUE(AccessibleTree::findNamed(pid, QStringLiteral("Scene name"), {}, 10s)) << context();
    run(x, {QStringLiteral("xdotool"), QStringLiteral("type"), QStringLiteral("Newest")});
    key(x, QStringLiteral("Return"));
    const QStringList order = {QStringLiteral("Newest"), QStringLiteral("Morning"), QStringLiteral("Evening")};
    QList<Element> rows;
    const auto listed = [&] {
        rows = AccessibleTree::findAll(pid, [&](const Element &e) { return isGroup(e) && order.contains(e.name); });
        return rows.size() == order.size();
    };
    ASSERT_TRUE(waitUntil(listed, 15s)) << context();
    QStringList inTree, onScreen;
    for (const Element &row : rows)
        inTree << row.name;
    std::sort(
        rows.begin(), rows.end(), [](const Element &a, const Element &b) { return a.extents.y() < b.extents.y(); });
    for (const Element &row : rows)
        onScreen << row.name;
    EXPECT_EQ(onScreen, order) << context();
    EXPECT_EQ(inTree, onScreen) << context();
}
