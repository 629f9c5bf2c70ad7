#pragma once

#include "support/ChildProcess.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/types.h>

#include <memory>

class XSession;

// A private session bus with the desktop's accessibility bus launcher on it, and the registry
// on the accessibility bus, for reading a program's accessibility tree in an X session as a
// screen reader would. Every process is stopped by its pid, also when a test fails half-way:
// the ones started here, and the bus daemon the launcher starts (its child, whose pid is read
// from the launcher's own entry in /proc).
class AccessibilityBus
{
public:
    AccessibilityBus();
    ~AccessibilityBus();
    AccessibilityBus(const AccessibilityBus &) = delete;
    AccessibilityBus &operator=(const AccessibilityBus &) = delete;

    bool start(const XSession &x, QString *error);
    void stop();

    QString sessionAddress() const;
    QString accessibilityAddress() const { return m_accessibilityAddress; }
    // What a program needs to publish its tree here, even with no screen reader running.
    QStringList environment() const;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<ChildProcess> m_session;
    std::unique_ptr<ChildProcess> m_launcher;
    pid_t m_accessibilityDaemon = -1;
    std::unique_ptr<ChildProcess> m_registry;
    QString m_accessibilityAddress;
};
