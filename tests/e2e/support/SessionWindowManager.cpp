#include "support/SessionWindowManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#ifndef PANELOOM_E2E_DIR
#error "PANELOOM_E2E_DIR must name tests/e2e"
#endif

using namespace std::chrono_literals;

SessionWindowManager::~SessionWindowManager()
{
    stop();
}

bool SessionWindowManager::start(const Options &options)
{
    m_error.clear();
    const QString &home = options.home;
    const QString config = home + QStringLiteral("/.config");
    QDir().mkpath(config);
    QDir().mkpath(home + QStringLiteral("/.icewm"));
    // icewm's system key file starts programs on Ctrl+Alt chords; nothing may start behind the
    // session's back.
    QFile keys(home + QStringLiteral("/.icewm/keys"));
    if (!keys.exists() && keys.open(QIODevice::WriteOnly))
        keys.close();
    // fluxbox hands its style's wallpaper to fbsetbg at every start, and fbsetbg, finding no
    // program to set it with, opens a dialog in the middle of the screen. That dialog takes the
    // focus whenever it comes up, which on a busy machine is well into a test, and the test's
    // chords then act on it. A stand-in that sets nothing comes first on the window manager's path.
    const QString bin = home + QStringLiteral("/bin");
    QDir().mkpath(bin);
    QFile wallpaper(bin + QStringLiteral("/fbsetbg"));
    if (!wallpaper.exists() && wallpaper.open(QIODevice::WriteOnly)) {
        wallpaper.write("#!/bin/sh\nexit 0\n");
        wallpaper.close();
        wallpaper.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    ChildProcess::Options po;
    QStringList env = options.environment;
    env.removeIf([](const QString &entry) {
        return entry.startsWith(QLatin1String("HOME=")) || entry.startsWith(QLatin1String("XDG_CONFIG_HOME="))
            || entry.startsWith(QLatin1String("XDG_CACHE_HOME=")) || entry.startsWith(QLatin1String("ICEWM_PRIVCFG="))
            || entry.startsWith(QLatin1String("DBUS_SESSION_BUS_ADDRESS=")) || entry.startsWith(QLatin1String("PATH="));
    });
    env << QStringLiteral("PATH=") + bin + QLatin1Char(':') + qEnvironmentVariable("PATH")
        << QStringLiteral("HOME=") + home << QStringLiteral("XDG_CONFIG_HOME=") + config
        << QStringLiteral("XDG_CACHE_HOME=") + home + QStringLiteral("/.cache")
        << QStringLiteral("ICEWM_PRIVCFG=") + home + QStringLiteral("/.icewm")
        // A bus that does not exist: xfwm4's settings fall back to their defaults instead of
        // reaching (or auto-starting) a session bus that outlives the test.
        << QStringLiteral("DBUS_SESSION_BUS_ADDRESS=unix:path=") + home + QStringLiteral("/no-bus");
    if (options.manager == XSession::WindowManager::Xfwm4 && !startSettingsBus(options, env))
        return false;
    po.environment = env;
    po.logFile = options.logFile;
    QStringList argv;
    switch (options.manager) {
    case XSession::WindowManager::Openbox:
        argv = {QStringLiteral("openbox"), QStringLiteral("--sm-disable"), QStringLiteral("--config-file"),
            QStringLiteral(PANELOOM_E2E_DIR "/openbox-rc.xml")};
        break;
    case XSession::WindowManager::IceWM:
        argv = {QStringLiteral("icewm")};
        if (!options.managerDefaults)
            argv << QStringLiteral("--config") << QStringLiteral(PANELOOM_E2E_DIR "/icewm-preferences");
        break;
    case XSession::WindowManager::Xfwm4:
        argv = {QStringLiteral("xfwm4"), QStringLiteral("--compositor=off"), QStringLiteral("--sm-client-disable")};
        break;
    case XSession::WindowManager::Fluxbox:
        argv = {QStringLiteral("fluxbox")};
        break;
    }
    m_process = ChildProcess::start(argv, po, &m_error);
    return bool(m_process);
}

void SessionWindowManager::stop()
{
    m_process.reset();
    m_settings.reset();
    m_bus.reset();
}

void SessionWindowManager::kill()
{
    if (m_process)
        m_process->kill();
    m_process.reset();
}

bool SessionWindowManager::startSettingsBus(const Options &options, QStringList &environment)
{
    const QString socket = options.home + QStringLiteral("/bus");
    const QString address = QStringLiteral("unix:path=") + socket;
    QFile config(options.home + QStringLiteral("/bus.conf"));
    if (!config.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_error = QStringLiteral("cannot write the bus configuration");
        return false;
    }
    // No service directories: nothing is started on the bus but what the session starts itself.
    config.write(QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                                "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                "<busconfig><type>session</type><listen>%1</listen>"
                                "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                                "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n")
                     .arg(address)
                     .toUtf8());
    config.close();
    QFile::remove(socket);
    environment.removeIf(
        [](const QString &entry) { return entry.startsWith(QLatin1String("DBUS_SESSION_BUS_ADDRESS=")); });
    environment << QStringLiteral("DBUS_SESSION_BUS_ADDRESS=") + address;
    ChildProcess::Options po;
    po.environment = environment;
    po.logFile = options.logFile;
    m_bus
        = ChildProcess::start({QStringLiteral("dbus-daemon"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                                  QStringLiteral("--config-file=") + config.fileName()},
            po, &m_error);
    if (!m_bus || !XSession::waitFor([&] { return QFile::exists(socket); }, 10s)) {
        m_error = QStringLiteral("the session bus did not start");
        return false;
    }
    // Debian keeps the daemon in the multiarch library folder; other systems in libexec.
    QString daemon = QStringLiteral("/usr/libexec/xfconfd");
    for (const QFileInfo &arch : QDir(QStringLiteral("/usr/lib")).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString candidate = arch.filePath() + QStringLiteral("/xfce4/xfconf/xfconfd");
        if (QFile::exists(candidate))
            daemon = candidate;
    }
    m_settings = ChildProcess::start({daemon}, po, &m_error);
    const bool owned = m_settings
        && XSession::waitFor(
            [&] {
                QProcess ask;
                ask.setEnvironment(environment);
                ask.start(QStringLiteral("dbus-send"),
                    {QStringLiteral("--bus=") + address, QStringLiteral("--print-reply"),
                        QStringLiteral("--dest=org.freedesktop.DBus"), QStringLiteral("/"),
                        QStringLiteral("org.freedesktop.DBus.NameHasOwner"), QStringLiteral("string:org.xfce.Xfconf")});
                if (!ask.waitForFinished(10000)) {
                    ask.kill();
                    ask.waitForFinished(2000);
                }
                return ask.readAllStandardOutput().contains("boolean true");
            },
            10s);
    if (!owned) {
        m_error = QStringLiteral("the settings daemon did not start");
        return false;
    }
    return true;
}
