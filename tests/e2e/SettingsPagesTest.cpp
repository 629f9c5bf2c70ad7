#include "Apps/AppIdentity.h"
#include "Settings/AppPickerSheet.h"
#include "support/PlatformSession.h"

#include <QAbstractButton>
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
    AppIdentity::install();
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
        if (row->accessibleDescription() == termClass)
            EXPECT_FALSE(row->isEnabled()) << "xterm already has a rule";
    }
}
