#include "Settings/DiagnosticsActions.h"
#include "Settings/DiagnosticsView.h"
#include "support/ViewStores.h"
#include "support/XSession.h"

#include <QDir>
#include <QPushButton>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

// "Report a Bug…" with the real export on its worker thread: the folder lands in the user's
// Desktop (or home) folder, then the folder is shown and the report form opened, in that order.
namespace {

class NoBrowser : public DiagnosticsActions
{
public:
    QStringList opened;
    void openURL(const QUrl &url) override { opened << QStringLiteral("url ") + url.toString(); }
    void showInFolder(const QString &path) override { opened << QStringLiteral("show ") + path; }
};

} // namespace

TEST(DiagnosticsExport, ReportABugWritesTheFolderThenShowsItAndOpensTheForm)
{
    ViewStores s;
    s.store.save();
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    ASSERT_TRUE(QDir().mkpath(desktop));
    NoBrowser actions;
    DiagnosticsView view(s.store, s.sessions, s.permission, s.defaults, actions);
    s.preferences.setZoneGap(7);

    view.reportBugButton()->click();
    ASSERT_TRUE(XSession::waitFor([&] { return actions.opened.size() == 2; }, 20s));
    ASSERT_TRUE(actions.opened[0].startsWith("show " + desktop + "/Paneloom-Diagnostics-"))
        << actions.opened[0].toStdString();
    EXPECT_TRUE(actions.opened[1].startsWith("url ") && actions.opened[1].contains("bug.yml"));

    const QDir folder(actions.opened[0].mid(5));
    for (const char *name : {"Info.txt", "library.json", "preferences.json", "log.txt"})
        EXPECT_TRUE(folder.exists(QString::fromLatin1(name))) << name;
    EXPECT_TRUE(view.lastExport().has_value());
}
