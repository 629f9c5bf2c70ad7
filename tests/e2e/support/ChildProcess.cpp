/*
 * Starts child processes with posix_spawnp, follows them with waitpid and ends them by signal. A
 * successful start() hands the caller an object that enters itself in a process-wide list, which
 * its destructor leaves after stopping the child. isRunning() and waitForExit() both poll without
 * blocking and pass a collected status to reaped(), whose flag keeps later calls from waiting on
 * or signalling that pid again.
 */
#include "support/ChildProcess.h"

#include <QThread>

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::vector<QByteArray> toBytes(const QStringList &list)
{
    std::vector<QByteArray> result;
    result.reserve(size_t(list.size()));
    for (const QString &s : list)
        result.push_back(s.toLocal8Bit());
    return result;
}

// The result borrows the buffers of `bytes`, so that vector must outlive it unchanged. The closing
// null is the end mark that argv and envp need: two strings give three pointers.
std::vector<char *> pointers(std::vector<QByteArray> &bytes)
{
    std::vector<char *> result;
    for (QByteArray &b : bytes)
        result.push_back(b.data());
    result.push_back(nullptr);
    return result;
}

std::vector<ChildProcess *> &living()
{
    static std::vector<ChildProcess *> processes;
    return processes;
}

} // namespace

// m_program is declared before m_arguments, so it copies the first argument before the list is
// moved from.
ChildProcess::ChildProcess(pid_t pid, QStringList arguments, QString logFile)
    : m_pid(pid)
    , m_program(arguments.value(0))
    , m_arguments(std::move(arguments))
    , m_logFile(std::move(logFile))
{
    living().push_back(this);
}

std::vector<ChildProcess *> ChildProcess::all()
{
    return living();
}

void ChildProcess::reaped(int status)
{
    m_reaped = true;
    if (WIFEXITED(status))
        m_ending = QStringLiteral("exited with status %1").arg(WEXITSTATUS(status));
    else if (WIFSIGNALED(status))
        m_ending = QStringLiteral("killed by signal %1").arg(WTERMSIG(status));
    else
        m_ending = QStringLiteral("ended");
}

// Asking isRunning() first may itself collect the exit status, which fills m_ending for the line
// after it.
QString ChildProcess::state()
{
    if (isRunning())
        return QStringLiteral("running");
    return m_ending.isEmpty() ? QStringLiteral("ended") : m_ending;
}

std::unique_ptr<ChildProcess> ChildProcess::start(const QStringList &argv, const Options &options, QString *error)
{
    if (argv.isEmpty()) {
        if (error)
            *error = QStringLiteral("no program");
        return nullptr;
    }
    std::vector<QByteArray> argBytes = toBytes(argv);
    std::vector<QByteArray> envBytes = toBytes(options.environment);
    std::vector<char *> args = pointers(argBytes);
    std::vector<char *> env = pointers(envBytes);
    const QByteArray log = options.logFile.isEmpty() ? QByteArray("/dev/null") : options.logFile.toLocal8Bit();

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.constData(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    // File actions run in the order added, so stdout is already the log when stderr is made a copy
    // of it.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Its own process group, so a terminal's Ctrl-C reaches the test only and the test stops it.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    // Group 0 makes the child's own pid its group id.
    posix_spawnattr_setpgroup(&attr, 0);

    // The descriptor to pass on must survive exec; every other descriptor of ours is CLOEXEC or
    // irrelevant to the child.
    if (options.inheritFd >= 0) {
        const int flags = fcntl(options.inheritFd, F_GETFD);
        fcntl(options.inheritFd, F_SETFD, flags & ~FD_CLOEXEC);
    }
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, args[0], &actions, &attr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    // posix_spawnp returns the error number instead of setting errno, hence strerror(rc).
    if (rc != 0) {
        if (error)
            *error = QStringLiteral("cannot start %1: %2").arg(argv.first(), QString::fromLocal8Bit(std::strerror(rc)));
        return nullptr;
    }
    return std::unique_ptr<ChildProcess>(new ChildProcess(pid, argv, options.logFile));
}

ChildProcess::~ChildProcess()
{
    stop();
    std::erase(living(), this);
}

bool ChildProcess::isRunning()
{
    if (m_reaped)
        return false;
    int status = 0;
    const pid_t r = waitpid(m_pid, &status, WNOHANG);
    if (r == m_pid) {
        reaped(status);
        return false;
    }
    // Zero means the child exists and has not changed state; a failed waitpid gives -1 and counts
    // as not running.
    return r == 0;
}

bool ChildProcess::waitForExit(std::chrono::milliseconds timeout, int *exitStatus)
{
    if (m_reaped)
        return true;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        const pid_t r = waitpid(m_pid, &status, WNOHANG);
        // ECHILD means there is no such child left to wait for, so it also ends the wait.
        if (r == m_pid || (r < 0 && errno == ECHILD)) {
            if (r == m_pid)
                reaped(status);
            m_reaped = true;
            if (exitStatus)
                *exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return true;
        }
        // Checked after the poll, so even a zero timeout looks at the child once.
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        QThread::msleep(5);
    }
}

void ChildProcess::kill()
{
    // An ended child keeps its pid until it is reaped; after that the system may reuse the number,
    // so no signal may follow.
    if (m_reaped || m_pid <= 0 || !isRunning())
        return;
    ::kill(m_pid, SIGKILL);
    waitForExit(std::chrono::milliseconds(5000));
}

void ChildProcess::stop(std::chrono::milliseconds grace)
{
    if (m_reaped || m_pid <= 0)
        return;
    if (!isRunning())
        return;
    ::kill(m_pid, SIGTERM);
    // With the default grace, SIGKILL follows after about 3 s, and the last wait adds at most
    // about 5 s more.
    if (waitForExit(grace))
        return;
    ::kill(m_pid, SIGKILL);
    waitForExit(std::chrono::milliseconds(5000));
}
