/*
 * Runs the program against a private session bus on which the test itself plays the settings
 * portal, and judges the theme by the pixels of the main window. The portal has to own its name
 * and the settings file has to be written before the program starts. From then on a loop announces
 * a scheme, grabs the window and measures its mean lightness until it crosses a threshold: light
 * first, then dark, then light again.
 */
#include "support/AccessibilityBus.h"
#include "support/AccessibleSession.h"
#include "support/RunningProgram.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace RunningProgram;

// The program under "Match system" follows the desktop's colour scheme while it runs, as the
// desktop's settings portal announces it on the session bus.
namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");

// A stand-in for the desktop's settings portal: it owns the portal's name on the session bus and
// announces colour-scheme changes. It answers no reads, as a portal that is slow to start.
class StandInPortal
{
public:
    // Qt keeps connections by name, so a second object alive at the same time would share this
    // one's connection.
    explicit StandInPortal(const QString &address)
        : m_connection(QDBusConnection::connectToBus(address, QStringLiteral("stand-in-portal")))
    { }
    // This takes the name out of Qt's table; the connection itself closes once m_connection, which
    // still refers to it, is destroyed.
    ~StandInPortal() { QDBusConnection::disconnectFromBus(QStringLiteral("stand-in-portal")); }

    // False when the bus was not reached or when another connection already owns the name.
    bool start() { return m_connection.isConnected() && m_connection.registerService(portalService); }

    // In the portal's terms 1 prefers dark and 2 prefers light.
    void announceColorScheme(uint value)
    {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
            QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("SettingChanged"));
        // The QDBusVariant makes the third argument a D-Bus variant holding an unsigned integer,
        // the signature "ssv" of this signal. A bare uint would go out as "ssu".
        signal << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
               << QVariant::fromValue(QDBusVariant(QVariant(value)));
        m_connection.send(signal);
    }

private:
    QDBusConnection m_connection;
};

// Averages lightness over a 48 by 48 copy, from 0 for black to 1 for white; a window half black
// and half white gives about 0.5. A grab that failed gives -1, which callers looking for a dark
// window must rule out.
double meanLightness(const QImage &image)
{
    if (image.isNull())
        return -1;
    const QImage small = image.scaled(48, 48).convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int y = 0; y < small.height(); ++y) {
        for (int x = 0; x < small.width(); ++x)
            sum += QColor(small.pixel(x, y)).lightnessF();
    }
    return sum / (small.width() * small.height());
}

} // namespace

TEST(DesktopAppearance, TheWindowTurnsDarkAndBackWithTheDesktopsColourScheme)
{
    XSession x;
    AccessibilityBus buses;
    ASSERT_NO_FATAL_FAILURE(startAccessibleSession(x, buses));
    StandInPortal portal(buses.sessionAddress());
    ASSERT_TRUE(portal.start()) << "the portal's name could not be taken on the session bus";

    QTemporaryDir home;
    ASSERT_TRUE(makeHome(home));
    ASSERT_TRUE(QDir().mkpath(home.filePath(QStringLiteral(".config/Paneloom"))));
    QFile defaults(home.filePath(QStringLiteral(".config/Paneloom/com.orvaneapp.paneloom.json")));
    ASSERT_TRUE(defaults.open(QIODevice::WriteOnly));
    defaults.write(R"({"hasSeenFirstRunTour": true, "appearance": "system"})");
    // Closing flushes the buffered text to disk, so the program started below finds the complete
    // file.
    defaults.close();
    QString error;
    auto program = RunningProgram::start(x, home, &error, buses.environment());
    ASSERT_TRUE(program) << error.toStdString();

    ASSERT_TRUE(waitUntil([&] { return visibleWindows(x, QStringLiteral("Paneloom")).size() == 1; }, 20s))
        << log(home).toStdString();
    const std::uint32_t main = visibleWindows(x, QStringLiteral("Paneloom")).first();
    double lightness = 0;
    // The light start has to be seen first, or the dark check below would not prove a change. It
    // is declared light above 0.6 and dark below 0.4, so a shade in between counts as neither.
    ASSERT_TRUE(waitUntil(
        [&] {
            lightness = meanLightness(grab(x, main));
            return lightness > 0.6;
        },
        10s))
        << "not light at the start: " << lightness;

    // The program asks for the signal once it is up; a few announcements cover a late start.
    EXPECT_TRUE(waitUntil(
        [&] {
            portal.announceColorScheme(1);
            lightness = meanLightness(grab(x, main));
            // Without the lower bound a failed grab, at -1, would pass as dark.
            return lightness >= 0 && lightness < 0.4;
        },
        15s))
        << "the window did not turn dark: " << lightness << "\n"
        << log(home).toStdString();
    EXPECT_TRUE(waitUntil(
        [&] {
            portal.announceColorScheme(2);
            lightness = meanLightness(grab(x, main));
            return lightness > 0.6;
        },
        15s))
        << "the window did not turn light again: " << lightness;
    EXPECT_FALSE(log(home).contains(QStringLiteral("Cannot follow the desktop's settings")));
    program->stop(10s);
}
