/*
 * Keeps one running program for each runtime folder and display: a lock file decides who is first,
 * and a Unix socket beside it lets later starts ask the first to show its main window. acquire()
 * comes first; a later start sends its request from there, while the holder of the lock goes on to
 * listen(), which also brings the scheduler for all timers. Then acceptConnections() takes
 * connections in, readRequest() reads one line from each, and drop() takes them out again. The
 * notifier is switched off while the list is full or descriptors are short, which m_full and
 * m_outOfDescriptors record.
 */
#include "App/SingleInstance.h"

#include "Logging/Log.h"

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const QString baseName = QStringLiteral("com.orvaneapp.paneloom");
// The newline ends the request for canReadLine() and is part of the comparison in readRequest(),
// so sender and receiver must agree on it.
const QByteArray showRequest = "show-main-window\n";
// A first instance that has taken the lock but is not listening yet gets this long.
constexpr int connectPatienceMs = 3000;

constexpr int acceptBatch = 64;

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

bool peerIsThisUser(int fd)
{
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == getuid();
}

// A folder of this user that no one else may enter: not a symbolic link, owned by this user,
// no permissions for group or others. `tighten`: a folder of this user with looser permissions is
// made private first (the fallback folder, which this program made).
bool isPrivateFolder(const QString &path, bool tighten)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info
    { };
    // lstat() looks at the name itself, so a symbolic link fails the folder test even when it
    // points to a private folder.
    if (::lstat(name.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        return false;
    // The mask keeps the group and other bits: 0700 gives 0 and passes, 0750 gives 050 and does
    // not.
    if ((info.st_mode & 077) == 0)
        return true;
    return tighten && ::chmod(name.constData(), 0700) == 0;
}

} // namespace

SingleInstance::SingleInstance(QString runtimeDir, QString display, QObject *parent)
    : QObject(parent)
    , m_dir(runtimeDir.isEmpty() ? defaultRuntimeDir() : std::move(runtimeDir))
    , m_displayKey(displayKey(display.isEmpty() ? qEnvironmentVariable("DISPLAY") : display))
{ }

SingleInstance::~SingleInstance()
{
    // The members go after this body, so the socket file is removed while the lock is still held
    // and a later first instance cannot lose its own socket to it.
    closeListener();
}

QString SingleInstance::defaultRuntimeDir()
{
    const QString xdg = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (QDir::isAbsolutePath(xdg) && isPrivateFolder(xdg, false))
        return xdg;
    // The user id keeps users who share the temporary folder apart. A folder that already exists
    // is no error; isPrivateFolder() then decides whether it may be used, and an empty result
    // makes acquire() answer Unguarded.
    const QString fallback = QDir::tempPath() + QStringLiteral("/paneloom-runtime-%1").arg(::getuid());
    if (::mkdir(QFile::encodeName(fallback).constData(), 0700) != 0 && errno != EEXIST)
        return {};
    return isPrivateFolder(fallback, true) ? fallback : QString();
}

QString SingleInstance::displayKey(const QString &display)
{
    if (display.isEmpty())
        return QStringLiteral("nodisplay");
    // [host]:display[.screen]; the screen does not matter, and "unix" is the local host.
    const qsizetype colon = display.lastIndexOf(QLatin1Char(':'));
    // Traced: ":0.1" gives no host and number 0, so the key is 0; "unix:0" gives the same;
    // "box.lan:10.0" gives host box.lan and number 10, and the key ends as box_lan_10. Without a
    // colon the whole text is the number.
    QString host = colon < 0 ? QString() : display.left(colon);
    QString number = colon < 0 ? display : display.mid(colon + 1);
    if (const qsizetype dot = number.indexOf(QLatin1Char('.')); dot >= 0)
        number.truncate(dot);
    if (host == QLatin1String("unix"))
        host.clear();
    QString key = host.isEmpty() ? number : host + QLatin1Char('_') + number;
    // Only characters that are safe in a file name.
    for (QChar &c : key) {
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('-') && c != QLatin1Char('_'))
            c = QLatin1Char('_');
    }
    return key;
}

QString SingleInstance::lockFilePath() const
{
    // Lock and socket names share the folder and the display key, so holding the lock means owning
    // the socket path.
    return m_dir + QLatin1Char('/') + baseName + QLatin1Char('-') + m_displayKey + QStringLiteral(".lock");
}

QString SingleInstance::socketPath() const
{
    return m_dir + QLatin1Char('/') + baseName + QLatin1Char('-') + m_displayKey + QStringLiteral(".socket");
}

SingleInstance::Role SingleInstance::acquire()
{
    if (m_dir.isEmpty() || !QDir(m_dir).exists()) {
        Log::app().error(QStringLiteral("No runtime folder for the single-instance lock; running unguarded"));
        return Role::Unguarded;
    }
    m_lock = std::make_unique<QLockFile>(lockFilePath());
    // Only a lock whose process is gone is stale; a long-running first instance keeps it.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0))
        return Role::Primary;
    // Read before the lock object goes. Dropping it leaves m_lock null, which is how listen()
    // knows that this process did not get the lock.
    const QLockFile::LockError error = m_lock->error();
    m_lock.reset();
    // LockFailedError means that another process holds the lock, so this start ends as Secondary
    // even when the other does not answer. Other errors say nothing about a second process, and
    // the program runs without the guard.
    if (error == QLockFile::LockFailedError) {
        m_primaryAnswered = askPrimaryToShow();
        if (!m_primaryAnswered)
            Log::app().error(QStringLiteral("Another Paneloom is running but did not answer"));
        return Role::Secondary;
    }
    Log::app().error(
        QStringLiteral("Cannot create the single-instance lock %1; running unguarded").arg(lockFilePath()));
    return Role::Unguarded;
}

bool SingleInstance::listen(Scheduler &scheduler)
{
    if (!m_lock)
        return false;
    if (m_listenFd >= 0)
        return true;
    m_scheduler = &scheduler;
    const QByteArray path = QFile::encodeName(socketPath());
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // An equal length is refused too, which leaves the last byte of the zeroed array as
    // terminator: with 108 bytes, as on Linux, 107 fit.
    if (std::size_t(path.size()) >= sizeof address.sun_path) {
        Log::app().error(QStringLiteral("Cannot listen on %1: the path is too long").arg(socketPath()));
        return false;
    }
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    // The lock is ours, so a socket file left behind belongs to a process that has ended.
    ::unlink(path.constData());

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        Log::app().error(QStringLiteral("Cannot listen on %1: %2").arg(socketPath(), errorText(errno)));
        return false;
    }
    // Created owner-only from the start, so there is no moment in which others may connect.
    const mode_t previousMask = ::umask(0077);
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    // Saved because later calls may change errno. After a failed bind() listen() is skipped and
    // this value is logged; otherwise errno is that of listen().
    const int bindError = errno;
    ::umask(previousMask);
    if (!bound || ::listen(fd, SOMAXCONN) != 0) {
        Log::app().error(
            QStringLiteral("Cannot listen on %1: %2").arg(socketPath(), errorText(bound ? errno : bindError)));
        ::close(fd);
        return false;
    }
    m_listenFd = fd;
    m_acceptNotifier = new QSocketNotifier(qintptr(fd), QSocketNotifier::Read, this);
    connect(m_acceptNotifier, &QSocketNotifier::activated, this, &SingleInstance::acceptConnections);
    return true;
}

void SingleInstance::closeListener()
{
    if (m_listenFd < 0)
        return;
    // The notifier goes before its descriptor is closed, and the null pointer tells timers still
    // waiting that there is nothing to enable.
    delete m_acceptNotifier;
    m_acceptNotifier = nullptr;
    ::close(m_listenFd);
    m_listenFd = -1;
    ::unlink(QFile::encodeName(socketPath()).constData());
}

void SingleInstance::acceptConnections()
{
    // A bounded batch per turn of the event loop; the notifier fires again for the rest.
    for (int batch = 0; batch < acceptBatch; ++batch) {
        if (!makeRoom())
            return;
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            const int error = errno;
            if (error == EINTR || error == ECONNABORTED)
                continue;
            if (error != EAGAIN && error != EWOULDBLOCK)
                pauseAccepting(error);
            return;
        }
        if (m_outOfDescriptors) {
            m_outOfDescriptors = false;
            Log::app().notice(QStringLiteral("File descriptors are free again; answering later starts"));
        }
        if (!peerIsThisUser(fd)) {
            ::close(fd);
            refuse(QStringLiteral("a request from another user"));
            continue;
        }
        auto *socket = new QLocalSocket(this);
        // Qt reads no more than a request can be long; the rest stays in the kernel.
        socket->setReadBufferSize(maxRequestBytes);
        if (!socket->setSocketDescriptor(qintptr(fd), QLocalSocket::ConnectedState, QIODevice::ReadOnly)) {
            ::close(fd);
            delete socket;
            continue;
        }
        // The timer runs from the accept and is not restarted by arriving bytes, so it limits the
        // whole request.
        const Scheduler::TimerId idle
            = m_scheduler->after(idleTimeout, [guard = QPointer<SingleInstance>(this), socket = QPointer(socket)] {
                  if (!guard || !socket)
                      return;
                  guard->refuse(QStringLiteral("a connection that stayed silent"));
                  guard->drop(socket);
              });
        // Newest last: makeRoom() takes the first entry as the oldest. The entry must exist before
        // readRequest(), which may drop the socket at once and needs forget() to find its timer.
        m_connections.append({socket, idle, m_scheduler->monotonicNow()});
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { drop(socket); });
        // Bytes may have arrived before readyRead was connected, so the first read is not left to
        // the signal.
        readRequest(socket);
    }
}

void SingleInstance::pauseAccepting(int error)
{
    // Left enabled, the notifier would fire without end while the connection waits.
    m_acceptNotifier->setEnabled(false);
    if (!m_outOfDescriptors) {
        m_outOfDescriptors = true;
        Log::app().error(QStringLiteral("Cannot accept a request from another start (%1); trying again until file "
                                        "descriptors are free")
                             .arg(errorText(error)));
    }
    m_scheduler->after(descriptorRetry, [guard = QPointer<SingleInstance>(this)] {
        if (guard && guard->m_acceptNotifier)
            guard->m_acceptNotifier->setEnabled(true);
    });
}

void SingleInstance::readRequest(QLocalSocket *socket)
{
    if (!socket->canReadLine()) {
        // The read buffer holds no more than this, so a full buffer without a newline could never
        // become a line.
        if (socket->bytesAvailable() >= maxRequestBytes) {
            refuse(QStringLiteral("an overlong request"));
            drop(socket);
        }
        return;
    }
    const QByteArray line = socket->readLine(maxRequestBytes + 1);
    // One request per connection: whatever follows the first line is not read.
    drop(socket);
    if (line == showRequest) {
        Log::app().info(QStringLiteral("Another start asked to show the main window"));
        Q_EMIT activationRequested();
    } else {
        refuse(QStringLiteral("an unknown request"));
    }
}

void SingleInstance::drop(QLocalSocket *socket)
{
    // forget() comes first to cancel the idle timer. Then the signals are cut, because abort() may
    // emit disconnected, which would call drop() again. deleteLater() is needed because this can
    // run inside a signal of the socket itself.
    forget(socket);
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void SingleInstance::forget(QLocalSocket *socket)
{
    for (qsizetype i = 0; i < m_connections.size(); ++i) {
        if (m_connections.at(i).socket != socket)
            continue;
        m_scheduler->cancel(m_connections.at(i).idle);
        m_connections.removeAt(i);
        // A free place wakes the notifier only when fullness had put it to sleep; in a descriptor
        // shortage the retry timer does that.
        if (m_full && !m_outOfDescriptors && m_acceptNotifier) {
            m_full = false;
            m_acceptNotifier->setEnabled(true);
        }
        return;
    }
}

bool SingleInstance::makeRoom()
{
    if (m_connections.size() < maxConnections)
        return true;
    const Connection &oldest = m_connections.first();
    const Scheduler::Duration age = m_scheduler->monotonicNow() - oldest.openedAt;
    if (age >= evictAfter) {
        refuse(QStringLiteral("a connection that stayed silent while others waited"));
        drop(oldest.socket);
        return true;
    }
    // Left enabled, the notifier would fire without end while the connections wait.
    m_full = true;
    m_acceptNotifier->setEnabled(false);
    // Wakes when the oldest connection reaches the eviction age. If forget() has cleared m_full
    // before then, there is nothing left to do.
    m_scheduler->after(evictAfter - age, [guard = QPointer<SingleInstance>(this)] {
        if (guard && guard->m_full && !guard->m_outOfDescriptors && guard->m_acceptNotifier) {
            guard->m_full = false;
            guard->m_acceptNotifier->setEnabled(true);
        }
    });
    return false;
}

void SingleInstance::refuse(const QString &what)
{
    // A running timer means that a refusal was logged lately, so this one is only counted.
    if (m_refusalTimer) {
        ++m_unloggedRefusals;
        return;
    }
    Log::app().error(QStringLiteral("Refused %1 on the single-instance socket").arg(what));
    startRefusalInterval();
}

void SingleInstance::startRefusalInterval()
{
    m_refusalTimer = m_scheduler->after(refusalLogInterval, [guard = QPointer<SingleInstance>(this)] {
        if (!guard)
            return;
        // With nothing counted, the cleared timer lets the next refusal be logged at once.
        // Otherwise a new interval follows the summary: five refusals in the first interval give
        // one line at once and then "4 more".
        guard->m_refusalTimer = 0;
        if (guard->m_unloggedRefusals == 0)
            return;
        Log::app().error(QStringLiteral("Refused %1 more requests on the single-instance socket in the last %2 s")
                             .arg(guard->m_unloggedRefusals)
                             .arg(refusalLogInterval.count() / 1000));
        guard->m_unloggedRefusals = 0;
        guard->startRefusalInterval();
    });
}

// May block the caller for seconds. True means that the whole request was handed to the socket,
// not that the window was shown.
bool SingleInstance::askPrimaryToShow() const
{
    const QByteArray path = QFile::encodeName(socketPath());
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (std::size_t(path.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));

    QElapsedTimer patience;
    patience.start();
    while (true) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        // A first instance that has stopped accepting (hung, stopped, or swamped so that its queue is
        // full) would otherwise hold this start in connect() or send() for ever.
        const qint64 leftMs = std::max<qint64>(100, connectPatienceMs - patience.elapsed());
        // Split into seconds and microseconds: with 1250 ms gone, 1750 ms are left, giving 1 s and
        // 750000 µs. The floor of 100 ms matters because a zero timeout would mean no limit.
        const timeval wait{time_t(leftMs / 1000), suseconds_t((leftMs % 1000) * 1000)};
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
        if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0) {
            qsizetype sent = 0;
            while (sent < showRequest.size()) {
                // MSG_NOSIGNAL turns a closed peer into an error return in place of a SIGPIPE,
                // which by default ends the process. A short send moves on by what went out.
                const ssize_t n
                    = ::send(fd, showRequest.constData() + sent, std::size_t(showRequest.size() - sent), MSG_NOSIGNAL);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    break;
                sent += n;
            }
            ::close(fd);
            return sent == showRequest.size();
        }
        // Saved before close() can change it. The errors listed below lead to another try with a
        // fresh socket; any other gives up at once.
        const int error = errno;
        ::close(fd);
        // The first instance may hold the lock but not listen yet.
        if ((error != ECONNREFUSED && error != ENOENT && error != EAGAIN && error != EINTR)
            || patience.elapsed() > connectPatienceMs)
            return false;
        QThread::msleep(100);
    }
}
