/*
 * Runs settings pages as widgets in the test process against a live X session with real clients,
 * and checks what they show, store or write to disk. Each test starts the session first, because
 * the pages are built from the platform's windows, displays and desktops, which exist only after
 * that. Changes made through command-line tools or clients reach the pages asynchronously, so
 * those expectations poll with eventually. Tests also redirect environment variables, which the
 * fixture records on construction and puts back in TearDown.
 */
#include "Apps/AppIdentity.h"
#include "Display/DisplayManager.h"
#include "Display/SpaceTracker.h"
#include "Hotkeys/HotkeyBindings.h"
#include "Permissions/AccessibilityPermission.h"
#include "Persistence/LayoutStore.h"
#include "Persistence/SessionStore.h"
#include "Settings/AppPickerSheet.h"
#include "Settings/DSToggle.h"
#include "Settings/GeneralPane.h"
#include "Settings/MainNavigation.h"
#include "Settings/NativeTiling.h"
#include "Settings/Preferences.h"
#include "Settings/SessionsView.h"
#include "Settings/SettingsSidebar.h"
#include "Settings/SettingsSidebarRow.h"
#include "Settings/SettingsView.h"
#include "Settings/SpacesView.h"
#include "Settings/UserDefaults.h"
#include "Window/WindowSessionManager.h"
#include "support/PlatformSession.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The settings pages against real clients: what they list comes from the real window manager.
class SettingsPages : public PlatformSession
{
protected:
    // Serves twice: as the data directory searched for desktop entries and schemas, and as the
    // place for the JSON stores.
    QTemporaryDir data;
    // Member initializers run before SetUp and the test body, so these three hold the values from
    // before any redirection.
    QByteArray previousDataDirs = qgetenv("XDG_DATA_DIRS");
    std::optional<QByteArray> previousHome = saved("HOME");
    std::optional<QByteArray> previousConfigHome = saved("XDG_CONFIG_HOME");

    // Also runs when an ASSERT ends a test early, so a redirected variable does not leak into the
    // next test.
    void TearDown() override
    {
        qputenv("XDG_DATA_DIRS", previousDataDirs);
        restore("HOME", previousHome);
        restore("XDG_CONFIG_HOME", previousConfigHome);
        PlatformSession::TearDown();
    }

    // qgetenv returns an empty array both for an unset variable and for an empty one; the optional
    // keeps the two apart so that restore can unset again.
    static std::optional<QByteArray> saved(const char *name)
    {
        return qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name)) : std::nullopt;
    }
    static void restore(const char *name, const std::optional<QByteArray> &value)
    {
        value ? qputenv(name, *value) : qunsetenv(name);
    }

    // The visible label texts of a page.
    static QStringList labels(QWidget *page)
    {
        // isVisibleTo asks whether the label would show if the page did, so labels under a hidden
        // ancestor are left out whatever the state of the page itself.
        QStringList texts;
        for (const QLabel *label : page->findChildren<QLabel *>()) {
            if (label->isVisibleTo(page))
                texts.append(label->text());
        }
        return texts;
    }

    // The title of the workspace row that shows the "Active" marker.
    static QString activeRow(QWidget *page)
    {
        // The marker and the row's title are tied only by layout: the title is looked for among
        // the descendants of the marker's parent. With no visible marker the result is empty,
        // which equals no workspace title.
        for (const QWidget *marker : page->findChildren<QWidget *>()) {
            if (marker->accessibleName() != QStringLiteral("Active") || !marker->isVisibleTo(page))
                continue;
            for (const QLabel *label : marker->parentWidget()->findChildren<QLabel *>()) {
                if (label->text().startsWith(QLatin1String("Workspace ")))
                    return label->text();
            }
        }
        return {};
    }

    // The WM_CLASS class of a window, read with xprop.
    QString windowClass(std::uint32_t window)
    {
        const XSession::ToolResult result = x.run(
            {QStringLiteral("xprop"), QStringLiteral("-id"), QString::number(window), QStringLiteral("WM_CLASS")});
        // WM_CLASS(STRING) = "instance", "Class"
        const QStringList parts = result.out.split(u'"');
        // Splitting at the quotes turns WM_CLASS(STRING) = "xterm", "XTerm" into five parts, with
        // the instance at 1 and the class at 3. Without the property there are fewer than four
        // parts, and the result is empty.
        return parts.size() >= 4 ? parts.at(3) : QString();
    }
};

} // namespace

TEST_F(SettingsPages, TheAppPickerListsRunningClientsByTheirApplicationIds)
{
    // A fatal failure inside a helper returns only from the helper; the macro makes it end the
    // test too.
    ASSERT_NO_FATAL_FAILURE(startSession());
    // No desktop entries: each id is the window's WM_CLASS class.
    QDir().mkpath(data.filePath(QStringLiteral("applications")));
    qputenv("XDG_DATA_DIRS", data.path().toLocal8Bit());
    auto logo = x.startXlogo();
    ASSERT_TRUE(logo) << x.errorString().toStdString();
    auto term = x.startClient(
        {QStringLiteral("xterm"), QStringLiteral("-name"), QStringLiteral("pk-term")}, QStringLiteral("pk-term"));
    ASSERT_TRUE(term) << x.errorString().toStdString();
    // xterm's -name changes the instance part of WM_CLASS and not the class, so pk-term is not the
    // id expected in the picker.
    const QString logoClass = windowClass(logo->window);
    const QString termClass = windowClass(term->window);
    ASSERT_FALSE(logoClass.isEmpty());
    ASSERT_FALSE(termClass.isEmpty());

    // The first argument holds the ids that already have a rule. Such an app must still be listed,
    // but disabled.
    AppPickerSheet sheet({termClass}, [](const AppPickerSheet::Choice &) {}, platform->windows(), backend.appIds);
    sheet.show();
    const auto listed = [&] {
        QStringList ids;
        for (const QAbstractButton *row : sheet.findChildren<QAbstractButton *>()) {
            // A row is told from the sheet's ordinary buttons by not being a QPushButton, and
            // carries its application id as its accessible description.
            if (!qobject_cast<const QPushButton *>(row) && row->isVisibleTo(&sheet))
                ids.append(row->accessibleDescription());
        }
        return ids;
    };
    EXPECT_TRUE(eventually([&] { return listed().contains(logoClass) && listed().contains(termClass); }))
        << listed().join(u',').toStdString() << "\n"
        << x.logs().toStdString();
    // This loop checks nothing if no row matches; the expectation above is what establishes that
    // the xterm row is there.
    for (const QAbstractButton *row : sheet.findChildren<QAbstractButton *>()) {
        if (row->accessibleDescription() == termClass) {
            EXPECT_FALSE(row->isEnabled()) << "xterm already has a rule";
        }
    }
}

TEST_F(SettingsPages, TheWorkspacesPageFollowsTheWindowManagersDesktops)
{
    ASSERT_NO_FATAL_FAILURE(startSession());
    UserDefaults defaults{QString()};
    Preferences preferences{defaults};
    LayoutStore store(data.filePath(QStringLiteral("library.json")));
    DisplayManager displays(platform->displays());
    SpaceTracker tracker(platform->desktops(), *scheduler);
    // Locals are destroyed in reverse order, so the page goes before the store, displays,
    // preferences and tracker it was built with.
    SpacesView page(store, displays, preferences, tracker);
    page.show();

    ASSERT_EQ(x.run({QStringLiteral("wmctrl"), QStringLiteral("-n"), QStringLiteral("3")}).exitCode, 0);
    EXPECT_TRUE(eventually([&] { return labels(&page).contains(QStringLiteral("3 workspaces detected")); }))
        << labels(&page).join(u'|').toStdString();
    // wmctrl counts desktops from 0 and the page from 1, so desktop 1 is "Workspace 2". The count
    // is raised first so that this desktop exists.
    ASSERT_EQ(x.run({QStringLiteral("wmctrl"), QStringLiteral("-s"), QStringLiteral("1")}).exitCode, 0);
    EXPECT_TRUE(eventually([&] { return activeRow(&page) == QStringLiteral("Workspace 2"); }))
        << activeRow(&page).toStdString();
}

TEST_F(SettingsPages, ASceneSavedFromTheScenesPageCountsTheOpenWindows)
{
    ASSERT_NO_FATAL_FAILURE(startSession());
    QDir().mkpath(data.filePath(QStringLiteral("applications")));
    qputenv("XDG_DATA_DIRS", data.path().toLocal8Bit());
    auto logo = x.startXlogo();
    ASSERT_TRUE(logo) << x.errorString().toStdString();
    auto term = x.startClient(
        {QStringLiteral("xterm"), QStringLiteral("-name"), QStringLiteral("sc-term")}, QStringLiteral("sc-term"));
    ASSERT_TRUE(term) << x.errorString().toStdString();

    SessionStore sessions(data.filePath(QStringLiteral("sessions.json")));
    DisplayManager displays(platform->displays());
    // The manager and the page share one session store: saving on the page calls capture, and the
    // new scene comes back to the page through the store.
    WindowSessionManager manager(sessions, displays, platform->windows(), backend.appIds, *scheduler);
    SessionsView page(
        sessions, [&](const QString &name) { manager.capture(name); }, [](const WindowSession &) {});
    page.show();
    page.saveSceneButton()->click();
    ASSERT_TRUE(page.openSheet());
    page.openSheet()->submit();
    // Checked without polling: the scene must be in the store by the time submit returns. Only the
    // page's text is given time to follow.
    ASSERT_EQ(sessions.sessions().size(), 1);
    const auto counted = [&] {
        for (const QString &text : labels(&page)) {
            // Only the start is compared, since what follows "Saved" is not fixed. The two clients
            // are different programs, hence two apps.
            if (text.startsWith(QString::fromUtf8("2 windows in 2 apps • Saved ")))
                return true;
        }
        return false;
    };
    EXPECT_TRUE(eventually(counted)) << labels(&page).join(u'|').toStdString();
}

TEST_F(SettingsPages, LaunchAtLoginWritesAndRemovesTheAutostartEntryInThePrivateHome)
{
    ASSERT_NO_FATAL_FAILURE(startSession());
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    qputenv("HOME", home.path().toLocal8Bit());
    // Set along with HOME because a configuration directory given here takes precedence over
    // .config in the home.
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral(".config")).toLocal8Bit());
    const QString entry = home.filePath(QStringLiteral(".config/autostart/com.orvaneapp.paneloom.desktop"));

    UserDefaults defaults{QString()};
    // The program's own login item, not a stand-in.
    Preferences preferences{defaults};
    NativeTiling tiling;
    GeneralPane pane(preferences, tiling);
    pane.resize(700, 900);
    pane.show();
    DSToggle *launch = nullptr;
    for (DSToggle *toggle : pane.findChildren<DSToggle *>()) {
        if (toggle->accessibleName() == QStringLiteral("Launch at login"))
            launch = toggle;
    }
    ASSERT_NE(launch, nullptr);
    ASSERT_FALSE(launch->isChecked());
    // With the switch off and no file at the start, the entry found later can only come from the
    // click.
    ASSERT_FALSE(QFile::exists(entry));

    QTest::mouseClick(launch, Qt::LeftButton);
    EXPECT_TRUE(launch->isChecked());
    QFile file(entry);
    // Read straight after the click, so the entry has to be written before the click handler
    // returns.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << entry.toStdString();
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    file.close();
    EXPECT_EQ(lines.value(0), QStringLiteral("[Desktop Entry]"));
    // The entry starts the program that wrote it: here, the test executable.
    EXPECT_TRUE(lines.contains(QStringLiteral("Exec=") + QCoreApplication::applicationFilePath()))
        << lines.join(u'|').toStdString();

    QTest::mouseClick(launch, Qt::LeftButton);
    EXPECT_FALSE(launch->isChecked());
    EXPECT_FALSE(QFile::exists(entry));
}

TEST_F(SettingsPages, WithoutGnomeTheGeneralPageHasNoTilingCardAndTheSidebarNoBadge)
{
    ASSERT_NO_FATAL_FAILURE(startSession());
    // No installed schemas at all, whatever this machine has: gsettings finds no mutter.
    qputenv("XDG_DATA_DIRS", data.path().toLocal8Bit());
    // GSettings looks for schemas here as well as in the data directories, so both are blocked.
    // TearDown does not cover this variable; it is restored below, with no ASSERT in between that
    // could skip that.
    const std::optional<QByteArray> schemaDir = saved("GSETTINGS_SCHEMA_DIR");
    qunsetenv("GSETTINGS_SCHEMA_DIR");

    UserDefaults defaults{QString()};
    // The empty callback takes the place of the login item, as this test does not redirect HOME.
    Preferences preferences{defaults, [](bool) {}};
    // Alt on both keys would make every desktop tiling setting compete, were there any.
    preferences.setSnapModifier(SnapModifier::option);
    preferences.setSpanModifier(SnapModifier::option);
    AccessibilityPermission permission(platform->windows(), *scheduler);
    HotkeyBindings hotkeys(defaults);
    LayoutStore store(data.filePath(QStringLiteral("library.json")));
    DisplayManager displays(platform->displays());
    SessionStore sessions(data.filePath(QStringLiteral("sessions.json")));
    SpaceTracker tracker(platform->desktops(), *scheduler);
    MainNavigation nav;
    // The program's own tiling backend and page table.
    SettingsView view(SettingsView::Inputs{preferences, permission, hotkeys, store, displays, sessions, tracker, nav,
        *scheduler, platform->windows(), {}, {}, {}, std::nullopt});
    view.resize(1000, 680);
    view.show();
    // Lets queued events run while the schemas are still out of reach, before the variable is put
    // back.
    QCoreApplication::processEvents();
    restore("GSETTINGS_SCHEMA_DIR", schemaDir);

    // No navigation takes place, so this also requires General to be the page shown first; the
    // cast gives null for another one.
    auto *general = qobject_cast<GeneralPane *>(view.page());
    ASSERT_NE(general, nullptr);
    EXPECT_EQ(general->tilingCard(), nullptr);
    // Looked up by object name too, so a card left in the widget tree would be found even if the
    // accessor returned null.
    EXPECT_EQ(general->findChild<QWidget *>(QStringLiteral("tilingCard")), nullptr);
    EXPECT_TRUE(view.nativeTiling().values().isEmpty());
    EXPECT_EQ(view.sidebar()->sectionRow(SettingsSection::general)->badge(), QString());
}
