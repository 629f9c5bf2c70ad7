#include "Apps/AppIdentity.h"
#include "Display/DisplayManager.h"
#include "Display/SpaceTracker.h"
#include "Persistence/LayoutStore.h"
#include "Persistence/SessionStore.h"
#include "Settings/AppPickerSheet.h"
#include "Settings/Preferences.h"
#include "Settings/SessionsView.h"
#include "Settings/SpacesView.h"
#include "Settings/UserDefaults.h"
#include "Window/WindowSessionManager.h"
#include "support/PlatformSession.h"

#include <QAbstractButton>
#include <QLabel>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The settings pages against real clients: what they list comes from the real window manager.
class SettingsPages : public PlatformSession
{
protected:
    QTemporaryDir data;
    QByteArray previousDataDirs = qgetenv("XDG_DATA_DIRS");

    void TearDown() override
    {
        qputenv("XDG_DATA_DIRS", previousDataDirs);
        PlatformSession::TearDown();
    }

    // The visible label texts of a page.
    static QStringList labels(QWidget *page)
    {
        QStringList texts;
        for (const QLabel *label : page->findChildren<QLabel *>()) {
            if (label->isVisibleTo(page))
                texts.append(label->text());
        }
        return texts;
    }

    // The title of the workspace row that shows the "active" marker.
    static QString activeRow(QWidget *page)
    {
        for (const QWidget *marker : page->findChildren<QWidget *>()) {
            if (marker->accessibleName() != QStringLiteral("active") || !marker->isVisibleTo(page))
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
        return parts.size() >= 4 ? parts.at(3) : QString();
    }
};

} // namespace

TEST_F(SettingsPages, TheAppPickerListsRunningClientsByTheirApplicationIds)
{
    ASSERT_NO_FATAL_FAILURE(startSession());
    // No desktop entries: each id is the window's WM_CLASS class.
    QDir().mkpath(data.filePath(QStringLiteral("applications")));
    qputenv("XDG_DATA_DIRS", data.path().toLocal8Bit());
    auto logo = x.startXlogo();
    ASSERT_TRUE(logo) << x.errorString().toStdString();
    auto term = x.startClient(
        {QStringLiteral("xterm"), QStringLiteral("-name"), QStringLiteral("pk-term")}, QStringLiteral("pk-term"));
    ASSERT_TRUE(term) << x.errorString().toStdString();
    const QString logoClass = windowClass(logo->window);
    const QString termClass = windowClass(term->window);
    ASSERT_FALSE(logoClass.isEmpty());
    ASSERT_FALSE(termClass.isEmpty());

    AppPickerSheet sheet({termClass}, [](const AppPickerSheet::Choice &) {});
    sheet.show();
    const auto listed = [&] {
        QStringList ids;
        for (const QAbstractButton *row : sheet.findChildren<QAbstractButton *>()) {
            if (!qobject_cast<const QPushButton *>(row) && row->isVisibleTo(&sheet))
                ids.append(row->accessibleDescription());
        }
        return ids;
    };
    EXPECT_TRUE(eventually([&] { return listed().contains(logoClass) && listed().contains(termClass); }))
        << listed().join(u',').toStdString() << "\n"
        << x.logs().toStdString();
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
    DisplayManager displays;
    SpaceTracker tracker(*scheduler);
    SpacesView page(store, displays, preferences, tracker);
    page.show();

    ASSERT_EQ(x.run({QStringLiteral("wmctrl"), QStringLiteral("-n"), QStringLiteral("3")}).exitCode, 0);
    EXPECT_TRUE(eventually([&] { return labels(&page).contains(QStringLiteral("3 workspaces detected")); }))
        << labels(&page).join(u'|').toStdString();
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
    DisplayManager displays;
    WindowSessionManager manager(sessions, displays);
    SessionsView page(
        sessions, [&](const QString &name) { manager.capture(name); }, [](const WindowSession &) {});
    page.show();
    page.saveSceneButton()->click();
    ASSERT_TRUE(page.openSheet());
    page.openSheet()->submit();
    ASSERT_EQ(sessions.sessions().size(), 1);
    const auto counted = [&] {
        for (const QString &text : labels(&page)) {
            if (text.startsWith(QString::fromUtf8("2 windows in 2 apps • Saved ")))
                return true;
        }
        return false;
    };
    EXPECT_TRUE(eventually(counted)) << labels(&page).join(u'|').toStdString();
}
