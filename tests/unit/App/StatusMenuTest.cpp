/*
 * Checks the tray menu mostly as plain data: a test fills the stores, asks StatusMenu for a list
 * of entries, and compares that list flattened to one string per row. Commands and payloads are
 * then checked by row index, so those checks lean on the row order already compared. One test goes
 * further and turns entries into a real QMenu, where escaping, shortcuts, triggering and refilling
 * can be seen. The last test covers the choice of a name for a new profile. Each test makes its
 * own stores in a temporary folder, so nothing carries over between them.
 */
#include "App/ShellCommands.h"
#include "App/StatusMenu.h"
#include "Persistence/LayoutStore.h"
#include "Persistence/SessionStore.h"
#include "ShellFakes.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The tray menu as data, built from real stores on private files.
namespace {

// Display identities. The same string has to appear in a screen and in a profile's bindings for
// the two to meet.
const QString A = QStringLiteral("AAAAAAAA-0000-4000-8000-000000000001");
const QString B = QStringLiteral("BBBBBBBB-0000-4000-8000-000000000002");

// Passing std::nullopt makes a screen without identity, which gets no row of its own in the menu
// but still uses up a number.
Screen screen(const QString &name, std::optional<QString> uuid)
{
    Screen s;
    s.name = name;
    s.displayUUID = std::move(uuid);
    return s;
}

// A larger minutesAgo means an older scene: 60 puts capturedAt 3600 seconds before now. The id is
// fresh on each call, so two scenes never replace each other in the store, even under one name.
WindowSession scene(const QString &name, int minutesAgo)
{
    WindowSession s;
    s.id = QUuid::createUuid();
    s.name = name;
    s.capturedAt = QDateTime::currentDateTimeUtc().addSecs(-60 * minutesAgo);
    return s;
}

// The folder must stay the first member: members are built in order, so its path exists when the
// stores take their file names, and it is removed only after both stores are destroyed.
struct Stores
{
    QTemporaryDir dir;
    LayoutStore layouts{dir.filePath(QStringLiteral("library.json"))};
    SessionStore sessions{dir.filePath(QStringLiteral("sessions.json"))};
};

// One string per row, so a whole menu compares in one step and a failure prints readably. The tick
// comes before the off mark: a checked, disabled entry "X" reads "X ✓ (off)". A separator is
// always "---", whatever its other fields hold.
QStringList titles(const QList<MenuEntry> &entries)
{
    QStringList out;
    for (const MenuEntry &e : entries) {
        QString t = e.separator ? QStringLiteral("---") : e.title;
        if (e.checked)
            t += QStringLiteral(" ✓");
        if (!e.separator && !e.enabled)
            t += QStringLiteral(" (off)");
        out << t;
    }
    return out;
}

// Compares the bare title, without the marks that titles() adds. The first match wins, and the
// pointer refers into the given list, so it is valid only while that list lives unchanged. Null
// when nothing matches.
const MenuEntry *find(const QList<MenuEntry> &entries, const QString &title)
{
    for (const MenuEntry &e : entries) {
        if (e.title == title)
            return &e;
    }
    return nullptr;
}

} // namespace

TEST(StatusMenu, TopLevelRowsFollowDisplaysFocusModeAndTrust)
{
    Stores s;
    struct Case
    {
        const char *name;
        QList<Screen> screens;
        bool focus;
        bool trusted;
        QStringList displayRows;
        QString trustRow;
    };
    const Case cases[] = {
        // The screen without identity keeps its number: the third screen stays "Display 3".
        {"skipped screen keeps its number",
            {screen(QStringLiteral("Left"), A), screen(QStringLiteral("Broken"), std::nullopt),
                screen(QStringLiteral("Right"), B)},
            true, true, {QStringLiteral("Display 1 — Left"), QStringLiteral("Display 3 — Right")},
            QStringLiteral("Window manager: found (off)")},
        {"no displays", {}, false, false, {QStringLiteral("No displays detected (off)")},
            QStringLiteral("Window Manager Required…")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<MenuEntry> menu
            = StatusMenu::build(s.layouts, s.sessions, StatusMenuState{c.screens, c.focus, c.trusted});
        // The full list is spelled out, so an extra, missing or moved row fails here. Only the
        // display rows, the focus tick and the trust row differ between cases.
        const QStringList expected = QStringList{QStringLiteral("Edit Layouts…"), QStringLiteral("---")} + c.displayRows
            + QStringList{QStringLiteral("---"), QStringLiteral("Display Profiles"), QStringLiteral("Scenes"),
                QStringLiteral("Tile Windows into Layout"), QStringLiteral("Snap Focused Window…"),
                QStringLiteral("Gather Stray Windows"),
                c.focus ? QStringLiteral("Focus Mode ✓") : QStringLiteral("Focus Mode"), QStringLiteral("---"),
                QStringLiteral("Settings…"), c.trustRow, QStringLiteral("---"), QStringLiteral("Quit Paneloom")};
        EXPECT_EQ(titles(menu), expected);
        EXPECT_EQ(menu[0].key, QStringLiteral("e"));
        EXPECT_EQ(menu.last().key, QStringLiteral("q"));
        EXPECT_EQ(find(menu, QStringLiteral("Settings…"))->key, QStringLiteral(","));
        // trustRow is written the way titles() prints it, but find() wants the bare title, so the
        // mark is cut off: "Window manager: found (off)" becomes "Window manager: found".
        EXPECT_EQ(find(menu, c.trustRow.section(QStringLiteral(" (off)"), 0, 0))->command,
            c.trusted ? StatusCommand::None : StatusCommand::ShowOnboarding);
    }
}

TEST(StatusMenu, FocusModeThatCannotDimSaysWhyAndCanOnlyBeTurnedOff)
{
    Stores s;
    struct Case
    {
        bool available;
        bool on;
        QStringList rows; // from "Focus Mode" to the line after it
    };
    const Case cases[] = {
        {true, false, {QStringLiteral("Focus Mode"), QStringLiteral("---")}},
        {false, false,
            {QStringLiteral("Focus Mode (off)"), QStringLiteral("Focus mode needs a compositing manager (off)"),
                QStringLiteral("---")}},
        {false, true,
            {QStringLiteral("Focus Mode ✓"), QStringLiteral("Focus mode needs a compositing manager (off)"),
                QStringLiteral("---")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "available " << c.available << ", on " << c.on);
        const QList<MenuEntry> menu
            = StatusMenu::build(s.layouts, s.sessions, StatusMenuState{{}, c.on, true, c.available});
        const QStringList all = titles(menu);
        // Matches whole rows, so "Focus Mode" does not match "Focus Mode ✓" or "Focus Mode (off)";
        // a wrong mark ends the test here with the full menu printed.
        const qsizetype at = all.indexOf(c.rows.first());
        ASSERT_GE(at, 0) << all.join(QLatin1String(" | ")).toStdString();
        // The slice reaches the separator after the group, which also proves that no explanation
        // row follows when focus mode is available.
        EXPECT_EQ(all.mid(at, c.rows.size()), c.rows);
    }
}

TEST(StatusMenu, DisplaySubmenuTicksTheActiveProfilesBindingOnly)
{
    Stores s;
    const Layout one = layout(QStringLiteral("One & Two"));
    const Layout two = layout(QStringLiteral("<b>Halves</b>"));
    const QUuid gone = QUuid::createUuid();
    s.layouts.setLayouts({one, two});
    // A is bound to the second layout, B to an id that no stored layout has. Desk has to come
    // first in the list, as the fallback below relies on it.
    const DisplayProfile first{QUuid::createUuid(), QStringLiteral("Desk"), {{A, two.id}, {B, gone}}, std::nullopt};
    const DisplayProfile second{QUuid::createUuid(), QStringLiteral("Travel"), {{A, one.id}}, std::nullopt};
    s.layouts.setProfiles({first, second});
    // An active id that names no profile: the first profile is the active one.
    s.layouts.setActiveProfileID(QUuid::createUuid());
    // A live layout governs A; the tick still follows the binding.
    s.layouts.setLiveLayout(one, A);

    // Bound in neither profile, so the default row carries the tick.
    const QString C = QStringLiteral("CCCCCCCC-0000-4000-8000-000000000003");
    struct Case
    {
        const char *name;
        QString display;
        QStringList expected;
    };
    const Case cases[] = {
        {"bound", A,
            {QStringLiteral("One & Two"), QStringLiteral("<b>Halves</b> ✓"), QStringLiteral("---"),
                QStringLiteral("Default — One & Two"), QStringLiteral("---"), QStringLiteral("Edit Layouts…")}},
        {"bound to a deleted layout: no tick at all", B,
            {QStringLiteral("One & Two"), QStringLiteral("<b>Halves</b>"), QStringLiteral("---"),
                QStringLiteral("Default — One & Two"), QStringLiteral("---"), QStringLiteral("Edit Layouts…")}},
        {"unbound", C,
            {QStringLiteral("One & Two"), QStringLiteral("<b>Halves</b>"), QStringLiteral("---"),
                QStringLiteral("Default — One & Two ✓"), QStringLiteral("---"), QStringLiteral("Edit Layouts…")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<MenuEntry> menu = StatusMenu::layoutSubmenu(s.layouts, c.display);
        EXPECT_EQ(titles(menu), c.expected);
        // Rows 0 and 1 are the layouts, 2 is the separator and 3 the default row. A layout row
        // carries both display and layout id; the default row needs only the display whose binding
        // is removed.
        EXPECT_EQ(menu[1].payload, MenuPayload(LayoutBindingRequest{c.display, two.id}));
        EXPECT_EQ(menu[1].command, StatusCommand::ApplyLayout);
        EXPECT_EQ(menu[3].payload, MenuPayload(c.display));
        EXPECT_EQ(menu[3].command, StatusCommand::Unbind);
    }

    const QList<MenuEntry> profiles = StatusMenu::profilesSubmenu(s.layouts);
    EXPECT_EQ(titles(profiles),
        QStringList({QStringLiteral("Desk ✓"), QStringLiteral("Travel"), QStringLiteral("---"),
            QStringLiteral("New Profile from Current Setup…"), QStringLiteral("Manage Profiles…")}));
    // QUuid prints lower case with braces by default, while the payload is upper case without
    // them, so the expected text is converted the same way.
    EXPECT_EQ(profiles[1].payload, MenuPayload(second.id.toString(QUuid::WithoutBraces).toUpper()));

    // Without layouts there is no leading separator; without profiles a disabled note.
    s.layouts.setLayouts({});
    s.layouts.setProfiles({});
    // A's binding went with the profiles, so the default row is ticked, and with no layout left it
    // has none to name.
    EXPECT_EQ(titles(StatusMenu::layoutSubmenu(s.layouts, A)),
        QStringList(
            {QStringLiteral("Default (no binding) ✓"), QStringLiteral("---"), QStringLiteral("Edit Layouts…")}));
    EXPECT_EQ(titles(StatusMenu::profilesSubmenu(s.layouts)),
        QStringList({QStringLiteral("No profiles (off)"), QStringLiteral("---"),
            QStringLiteral("New Profile from Current Setup…"), QStringLiteral("Manage Profiles…")}));
}

TEST(StatusMenu, ScenesAppearNewestFirstUnderADisabledCaption)
{
    Stores s;
    // An empty store gives neither the caption nor the second separator.
    EXPECT_EQ(titles(StatusMenu::sessionsSubmenu(s.sessions)),
        QStringList({QStringLiteral("Save Scene…"), QStringLiteral("---"), QStringLiteral("Manage Scenes…")}));
    const WindowSession old = scene(QStringLiteral("Old"), 60);
    const WindowSession fresh = scene(QStringLiteral("Fresh"), 1);
    // The older scene is stored first, so listing them in the order they were added would fail the
    // check below.
    s.sessions.upsert(old);
    s.sessions.upsert(fresh);
    const QList<MenuEntry> menu = StatusMenu::sessionsSubmenu(s.sessions);
    EXPECT_EQ(titles(menu),
        QStringList({QStringLiteral("Save Scene…"), QStringLiteral("---"), QStringLiteral("Run (off)"),
            QStringLiteral("Fresh"), QStringLiteral("Old"), QStringLiteral("---"), QStringLiteral("Manage Scenes…")}));
    EXPECT_EQ(menu[3].payload, MenuPayload(fresh.id.toString(QUuid::WithoutBraces).toUpper()));
    EXPECT_EQ(menu[3].command, StatusCommand::RunScene);
}

TEST(StatusMenu, NamesAreShownAsWrittenInTheQtMenu)
{
    Stores s;
    s.layouts.setLayouts({layout(QStringLiteral("R&D <i>wide</i>"))});
    const QList<MenuEntry> entries
        = StatusMenu::build(s.layouts, s.sessions, StatusMenuState{{screen(QStringLiteral("A&B"), A)}, false, true});
    QMenu menu;
    QList<MenuEntry> chosen;
    StatusMenu::fill(menu, entries, [&](const MenuEntry &e) { chosen << e; });
    StatusMenu::fill(menu, entries, [&](const MenuEntry &e) { chosen << e; }); // a second opening replaces, not adds

    const QList<QAction *> actions = menu.actions();
    // Separators become actions too, one action per entry, so an index into the entries also fits
    // the actions. Equal sizes after two fills show that the first set is gone.
    ASSERT_EQ(actions.size(), entries.size());
    QAction *display = actions[2];
    EXPECT_EQ(display->text(), QStringLiteral("Display 1 — A&&B"));
    ASSERT_TRUE(display->menu());
    QAction *layoutItem = display->menu()->actions().first();
    EXPECT_EQ(layoutItem->text(), QStringLiteral("R&&D <i>wide</i>"));
    // Qt derives iconText from the text by dropping mnemonic markers: "R&&D" gives back "R&D",
    // whereas an unescaped "R&D" would give "RD".
    EXPECT_EQ(layoutItem->iconText(), QStringLiteral("R&D <i>wide</i>")) << "no mnemonic is made";
    EXPECT_TRUE(actions[0]->shortcut().matches(QKeySequence(QStringLiteral("Ctrl+E"))) == QKeySequence::ExactMatch);
    EXPECT_FALSE(actions[2]->isCheckable());

    layoutItem->trigger();
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen[0].command, StatusCommand::ApplyLayout);
    // No event loop runs in this test, so objects waiting for deleteLater() would still be
    // children of the menu unless their deletion is delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(menu.findChildren<QMenu *>(Qt::FindDirectChildrenOnly).size(), 3) << "old submenus are released";
}

// Names are compared exactly: other letter case or a trailing space leaves a name free. The plain
// name counts as the first, and gaps are filled: with "New Profile" and "New Profile 3" taken, the
// result is "New Profile 2".
TEST(StatusMenu, NextUntitledProfileNameTakesTheFirstFreeNumber)
{
    // Ids are fresh and bindings empty, so only the names can affect the result.
    const auto named = [](QStringList names) {
        QList<DisplayProfile> profiles;
        for (const QString &n : names)
            profiles << DisplayProfile{QUuid::createUuid(), n, {}, std::nullopt};
        return profiles;
    };
    struct Case
    {
        QStringList existing;
        QString expected;
    };
    const Case cases[] = {
        {{}, QStringLiteral("New Profile")},
        {{QStringLiteral("Desk")}, QStringLiteral("New Profile")},
        {{QStringLiteral("New Profile")}, QStringLiteral("New Profile 2")},
        {{QStringLiteral("New Profile"), QStringLiteral("New Profile 2")}, QStringLiteral("New Profile 3")},
        {{QStringLiteral("New Profile 2")}, QStringLiteral("New Profile")},
        {{QStringLiteral("new profile"), QStringLiteral("NEW PROFILE")}, QStringLiteral("New Profile")},
        {{QStringLiteral("New Profile"), QStringLiteral("New Profile 3")}, QStringLiteral("New Profile 2")},
        {{QStringLiteral("New Profile"), QStringLiteral("New Profile 2 ")}, QStringLiteral("New Profile 2")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.existing.join(QStringLiteral(", ")).toStdString());
        EXPECT_EQ(ShellCommands::nextUntitledProfileName(named(c.existing)), c.expected);
    }
}
