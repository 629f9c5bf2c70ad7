#include "Persistence/FileLock.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

FileLock::FileLock(const QString &path, std::chrono::milliseconds wait)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        m_error = QStringLiteral("it cannot be opened: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    // Polled often rather than with a growing pause: a holder that saves again at once would
    // otherwise win every time the lock is free for a moment.
    constexpr auto poll = std::chrono::milliseconds(2);
    const auto giveUp = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            m_fd = fd;
            return;
        }
        const int error = errno;
        if (error != EWOULDBLOCK && error != EINTR) {
            m_error = QStringLiteral("it cannot be taken: %1").arg(QString::fromLocal8Bit(std::strerror(error)));
            break;
        }
        if (std::chrono::steady_clock::now() >= giveUp) {
            m_busy = true;
            m_error = QStringLiteral("another copy of the program held it for over %1 ms").arg(wait.count());
            break;
        }
        std::this_thread::sleep_for(poll);
    }
    ::close(fd);
}

FileLock::~FileLock()
{
    // Closing the last descriptor of the open file releases the lock.
    if (m_fd >= 0)
        ::close(m_fd);
}
