#pragma once

#include <QString>
#include <QStringList>

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <vector>

// A process started by a test and stopped by its pid when the object goes: SIGTERM, then SIGKILL
// when it does not end within the grace period, and always reaped. Nothing else is ever signalled.
class ChildProcess
{
public:
    struct Options
    {
        QStringList environment; // KEY=VALUE entries; the whole environment of the child
        QString logFile; // stdout and stderr go here (appended); /dev/null when empty
        int inheritFd = -1; // a descriptor the child keeps open (Xvfb's -displayfd)
    };

    // Starts argv[0] from PATH. Returns null and sets `error` when it cannot be started.
    static std::unique_ptr<ChildProcess> start(const QStringList &argv, const Options &options, QString *error);

    ~ChildProcess();
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    pid_t pid() const { return m_pid; }
    const QString &program() const { return m_program; }
    bool isRunning();
    // Stops the process; returns once it is reaped.
    void stop(std::chrono::milliseconds grace = std::chrono::milliseconds(3000));
    // Kills the process at once (SIGKILL: no chance to clean up) and reaps it.
    void kill();
    // Waits for the process to end by itself; true when it did within the timeout.
    bool waitForExit(std::chrono::milliseconds timeout, int *exitStatus = nullptr);

    // What a failed wait prints: the command line, and how it stands ("running", "exited with
    // status 1", "killed by signal 9").
    const QStringList &arguments() const { return m_arguments; }
    const QString &logFile() const { return m_logFile; }
    QString state();
    // The processes started and not yet destroyed, oldest first.
    static std::vector<ChildProcess *> all();

private:
    ChildProcess(pid_t pid, QStringList arguments, QString logFile);
    void reaped(int status);

    pid_t m_pid = -1;
    QString m_program;
    QStringList m_arguments;
    QString m_logFile;
    bool m_reaped = false;
    QString m_ending;
};
