#pragma once

#include "support/ChildProcess.h"
#include "support/XSession.h"

#include <QString>
#include <QStringList>

#include <memory>

// The process side of an XSession's window manager: openbox, icewm, xfwm4 or fluxbox started
// with the repository's test configuration in a home of its own, so that no user configuration
// reaches it and nothing is written outside the session. xfwm4 reads its settings from xfconfd
// over D-Bus: it gets a private bus and settings daemon, started before it and stopped after it.
// Whether the window manager has taken the screen is the session's to wait for.
class SessionWindowManager
{
public:
    struct Options
    {
        XSession::WindowManager manager = XSession::WindowManager::Openbox;
        // The window manager as it comes, without the test configuration.
        bool managerDefaults = false;
        // The session's environment (DISPLAY set), which the window manager's is made from.
        QStringList environment;
        // Its home folder, made here, and the file its output (and its bus's) goes to.
        QString home;
        QString logFile;
    };

    SessionWindowManager() = default;
    ~SessionWindowManager();
    SessionWindowManager(const SessionWindowManager &) = delete;
    SessionWindowManager &operator=(const SessionWindowManager &) = delete;

    // Starts the window manager (for xfwm4 its bus and settings daemon first); false with
    // errorString() when a process could not start.
    bool start(const Options &options);
    // Stops the window manager, then its settings daemon and bus.
    void stop();
    // Kills the window manager without letting it clean up, as a crash would.
    void kill();

    // A window manager was started and not stopped since (it may have ended on its own).
    bool wasStarted() const { return bool(m_process); }
    bool isRunning() const { return m_process && m_process->isRunning(); }
    QString errorString() const { return m_error; }

private:
    bool startSettingsBus(const Options &options, QStringList &environment);

    QString m_error;
    std::unique_ptr<ChildProcess> m_process;
    std::unique_ptr<ChildProcess> m_bus;
    std::unique_ptr<ChildProcess> m_settings;
};
