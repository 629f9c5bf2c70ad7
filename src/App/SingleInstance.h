#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLocalSocket;

// Keeps a second copy of the program from running: two would race on the data files and on the
// global key grabs. The first instance holds a lock file and listens on a local socket, both in
// the user's runtime folder; a later one finds the lock taken, asks the first through the socket
// to show its main window, and ends.
//
// The socket file is created with owner-only permissions, and every connection is also checked
// for a peer of the same user id (SO_PEERCRED) before anything it sends is acted on, so a
// runtime folder with looser permissions does not let another user drive the program.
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

    // `runtimeDir` empty: $XDG_RUNTIME_DIR, else Qt's fallback runtime folder.
    explicit SingleInstance(QString runtimeDir = QString(), QObject *parent = nullptr);
    ~SingleInstance() override;

    static QString defaultRuntimeDir();
    QString lockFilePath() const;
    QString socketPath() const;

    // Takes the lock, or asks the instance that holds it to show its main window. Needs no Qt
    // application object, so a second start ends before it connects to the display.
    Role acquire();
    // The first instance starts answering later starts; needs the application's event loop.
    // False when the socket cannot be set up (later starts then get no answer).
    bool listen();

Q_SIGNALS:
    // A later start asked this one to show its main window.
    void activationRequested();

private:
    void acceptConnections();
    void readRequest(QLocalSocket *socket);
    bool askPrimaryToShow() const;

    QString m_dir;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
};
