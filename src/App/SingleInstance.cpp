#include "App/SingleInstance.h"

#include "Logging/Log.h"

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const QString baseName = QStringLiteral("com.orvaneapp.paneloom");
const QByteArray showRequest = "show-main-window\n";
// A first instance that has taken the lock but is not listening yet gets this long.
constexpr int connectPatienceMs = 3000;

bool peerIsThisUser(QLocalSocket *socket)
{
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == getuid();
}

} // namespace

SingleInstance::SingleInstance(QString runtimeDir, QObject *parent)
    : QObject(parent)
    , m_dir(runtimeDir.isEmpty() ? defaultRuntimeDir() : std::move(runtimeDir))
{ }

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
}

QString SingleInstance::defaultRuntimeDir()
{
    // Qt answers $XDG_RUNTIME_DIR, or makes a private folder when it is unset.
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

QString SingleInstance::lockFilePath() const
{
    return m_dir + QLatin1Char('/') + baseName + QStringLiteral(".lock");
}

QString SingleInstance::socketPath() const
{
    return m_dir + QLatin1Char('/') + baseName + QStringLiteral(".socket");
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
    const QLockFile::LockError error = m_lock->error();
    m_lock.reset();
    if (error == QLockFile::LockFailedError) {
        if (!askPrimaryToShow())
            Log::app().error(QStringLiteral("Another Paneloom is running but did not answer"));
        return Role::Secondary;
    }
    Log::app().error(
        QStringLiteral("Cannot create the single-instance lock %1; running unguarded").arg(lockFilePath()));
    return Role::Unguarded;
}

bool SingleInstance::listen()
{
    if (!m_lock || m_server)
        return m_server != nullptr;
    // The lock is ours, so a socket file left behind belongs to a process that has ended.
    QLocalServer::removeServer(socketPath());
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(socketPath())) {
        Log::app().error(QStringLiteral("Cannot listen on %1: %2").arg(socketPath(), m_server->errorString()));
        delete m_server;
        m_server = nullptr;
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    return true;
}

void SingleInstance::acceptConnections()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        if (!peerIsThisUser(socket)) {
            Log::app().error(QStringLiteral("Refused a single-instance request from another user"));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        readRequest(socket);
    }
}

void SingleInstance::readRequest(QLocalSocket *socket)
{
    while (socket->canReadLine()) {
        const QByteArray line = socket->readLine(256);
        if (line == showRequest) {
            Log::app().info(QStringLiteral("Another start asked to show the main window"));
            Q_EMIT activationRequested();
        } else {
            Log::app().error(QStringLiteral("Ignored an unknown single-instance request"));
        }
    }
    // Nobody sends more than one short line; a peer that does is cut off.
    if (socket->bytesAvailable() > 256)
        socket->abort();
}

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
        if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0) {
            qsizetype sent = 0;
            while (sent < showRequest.size()) {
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
        const int error = errno;
        ::close(fd);
        // The first instance may hold the lock but not listen yet.
        if ((error != ECONNREFUSED && error != ENOENT && error != EAGAIN && error != EINTR)
            || patience.elapsed() > connectPatienceMs)
            return false;
        QThread::msleep(100);
    }
}
