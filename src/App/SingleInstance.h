#pragma once

#include "Platform/Scheduler.h"

#include <QList>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

class QLocalSocket;
class QSocketNotifier;

// Keeps a second copy of the program from running on one display: two would race on the global
// key grabs and put two items into the tray. The first instance holds a lock file and listens on
// a local socket, both in the user's runtime folder and named after the X display; a later one
// on the same display finds the lock taken, asks the first through the socket to show its main
// window, and ends. A start on another display of the same user is a copy of its own.
//
// The socket file is created with owner-only permissions, and every connection is also checked
// for a peer of the same user id (SO_PEERCRED) before anything it sends is acted on, so a
// runtime folder with looser permissions does not let another user drive the program.
//
// Whatever arrives on the socket is untrusted: a request is one short line, a connection is
// closed after its first line or as soon as it sends something else, and refusals are logged at
// a bounded rate, so a flood costs neither the main loop nor the log. Connections that say
// nothing cost descriptors the program needs for its files and the X server: at most
// `maxConnections` are open at once (a new one closes the oldest once that had `evictAfter` to
// speak; until then accepting waits) and each is closed after `idleTimeout`. When the process runs out of file descriptors anyway the socket stays open;
// accepting pauses and resumes once some are free.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    enum class Role {
        // This process holds the lock and answers later starts.
        Primary,
        // Another process holds the lock; it was asked to show its main window.
        Secondary,
        // The lock could not be created at all (no usable runtime folder); runs unguarded.
        Unguarded,
    };

    // The longest request line, newline included; a longer one is refused unread.
    static constexpr qint64 maxRequestBytes = 64;
    // Connections open at once; a later start sends its request as it connects, so a few suffice.
    static constexpr int maxConnections = 16;
    // How long a connection may stay open without a whole request.
    static constexpr Scheduler::Duration idleTimeout{2000};
    // How long a connection is safe from being closed for a newer one.
    static constexpr Scheduler::Duration evictAfter{250};
    // How long accepting pauses when the process is out of descriptors, before it tries again.
    static constexpr Scheduler::Duration descriptorRetry{500};
    // At most one line about refused requests per this interval; the rest are counted into it.
    static constexpr Scheduler::Duration refusalLogInterval{10000};

    // `runtimeDir` empty: defaultRuntimeDir(). `display` empty: $DISPLAY.
    explicit SingleInstance(QString runtimeDir = QString(), QString display = QString(), QObject *parent = nullptr);
    ~SingleInstance() override;

    // $XDG_RUNTIME_DIR when it is a folder of this user; else a folder of this user only under
    // the temporary folder, made when missing. Empty when neither can be had: a folder that
    // others could write into is never used.
    static QString defaultRuntimeDir();
    // The part of the file names that tells displays apart: ":0", ":0.0" and "unix:0" name one
    // display; "host:10" another.
    static QString displayKey(const QString &display);
    QString lockFilePath() const;
    QString socketPath() const;

    // Takes the lock, or asks the instance that holds it to show its main window. Needs no Qt
    // application object, so a second start ends before it connects to the display.
    Role acquire();
    // After acquire() answered Secondary: whether the running copy took the request.
    bool primaryAnswered() const { return m_primaryAnswered; }
    // The first instance starts answering later starts; needs the application's event loop.
    // False when the socket cannot be set up (later starts then get no answer).
    bool listen(Scheduler &scheduler);

Q_SIGNALS:
    // A later start asked this one to show its main window.
    void activationRequested();

private:
    void acceptConnections();
    void pauseAccepting(int error);
    void readRequest(QLocalSocket *socket);
    void drop(QLocalSocket *socket);
    void forget(QLocalSocket *socket);
    void refuse(const QString &what);
    void startRefusalInterval();
    void closeListener();
    bool askPrimaryToShow() const;

    QString m_dir;
    QString m_displayKey;
    bool m_primaryAnswered = false;
    std::unique_ptr<QLockFile> m_lock;
    Scheduler *m_scheduler = nullptr;
    int m_listenFd = -1;
    QSocketNotifier *m_acceptNotifier = nullptr;
    Scheduler::TimerId m_retryTimer = 0;
    bool m_outOfDescriptors = false;
    // The open connections, oldest first, each with the timer that closes it when idle.
    struct Connection
    {
        QLocalSocket *socket = nullptr;
        Scheduler::TimerId idle = 0;
        Scheduler::Duration openedAt{};
    };
    QList<Connection> m_connections;
    // Accepting waits for a connection to close or to grow old enough to be closed.
    bool m_full = false;
    bool makeRoom();
    // Refusals since the last line about them, and the timer that writes the summary line.
    int m_unloggedRefusals = 0;
    Scheduler::TimerId m_refusalTimer = 0;
};
