#include "App/Appearance.h"
#include "FakePortal.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QDBusMessage>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// A private session bus for this test program, stopped when the fixture ends.
class PrivateBus
{
public:
    PrivateBus()
    {
        const QString config = m_dir.path() + QStringLiteral("/bus.conf");
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return;
        file.write(QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                                  "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                  "<busconfig><type>session</type><listen>unix:dir=%1</listen><auth>EXTERNAL</auth>"
                                  "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                                  "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy>"
                                  "</busconfig>\n")
                       .arg(m_dir.path())
                       .toUtf8());
        file.close();
        m_daemon.start(QStringLiteral("dbus-daemon"),
            {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                QStringLiteral("--print-address=1")});
        if (!m_daemon.waitForStarted(5000))
            return;
        if (!QTest::qWaitFor([&] { return m_daemon.canReadLine(); }, 5000))
            return;
        address = QString::fromUtf8(m_daemon.readLine().trimmed());
    }
    ~PrivateBus()
    {
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.terminate();
            m_daemon.waitForFinished(5000);
        }
    }

    QString address;

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
};

struct ServedPortal
{
    ServedPortal(const QString &address, QObject *portal)
        : connection(QDBusConnection::connectToBus(address, QStringLiteral("fake-portal")))
        , object(portal)
    {
        thread.start();
        object->moveToThread(&thread);
        connection.registerObject(
            QStringLiteral("/org/freedesktop/portal/desktop"), object, QDBusConnection::ExportAllSlots);
        connection.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
    }
    ~ServedPortal()
    {
        connection.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
        connection.unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"));
        QMetaObject::invokeMethod(
            object, [o = object] { delete o; }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-portal"));
    }
    void announce(const QString &group, uint value)
    {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
            QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("SettingChanged"));
        signal << group << QStringLiteral("color-scheme") << QVariant::fromValue(QDBusVariant(QVariant(value)));
        connection.send(signal);
    }

    QDBusConnection connection;
    QObject *object;
    QThread thread;
};

} // namespace

TEST(DesktopColorScheme, ReadsThePortalOverTheSessionBusAndFollowsItsChanges)
{
    PrivateBus bus;
    ASSERT_FALSE(bus.address.isEmpty()) << "dbus-daemon did not start";
    setenv("DBUS_SESSION_BUS_ADDRESS", bus.address.toUtf8().constData(), 1);

    {
        // No portal on the bus: unknown, so light applies.
        DesktopColorScheme scheme;
        EXPECT_EQ(scheme.current(), std::nullopt);
    }
    // The program's connection must have seen one portal leave before the next takes its name:
    // a late notice of the old owner leaving, read after it learned the new one, would make it
    // drop the new one's signals.
    QDBusServiceWatcher leaving(QStringLiteral("org.freedesktop.portal.Desktop"), QDBusConnection::sessionBus(),
        QDBusServiceWatcher::WatchForUnregistration);
    int left = 0;
    QObject::connect(&leaving, &QDBusServiceWatcher::serviceUnregistered, [&] { ++left; });
    {
        ServedPortal portal(bus.address, new PortalWithReadOnly(1));
        DesktopColorScheme scheme;
        EXPECT_EQ(scheme.current(), Appearance::Scheme::Dark) << "an older portal is read with Read";
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return left == 1; }, 30000)) << "the first portal never left";
    {
        ServedPortal portal(bus.address, new PortalWithReadOne(2));
        DesktopColorScheme scheme;
        EXPECT_EQ(scheme.current(), Appearance::Scheme::Light);

        int changes = 0;
        QObject::connect(&scheme, &DesktopColorScheme::changed, [&] { ++changes; });
        // The bus may tell this process who owns the portal's name only after the first signals
        // went out, and signals from an owner it does not know yet are dropped: announce until one
        // lands. One sender's signals arrive in order, so the other group's always lands first.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                portal.announce(QStringLiteral("org.gnome.desktop.interface"), 1);
                portal.announce(QStringLiteral("org.freedesktop.appearance"), 1);
                return scheme.current() == Appearance::Scheme::Dark;
            },
            30000));
        EXPECT_EQ(changes, 1) << "a setting of another group is not the colour scheme";
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                portal.announce(QStringLiteral("org.freedesktop.appearance"), 0);
                return !scheme.current().has_value();
            },
            30000));
        EXPECT_EQ(changes, 2);
    }
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
}
