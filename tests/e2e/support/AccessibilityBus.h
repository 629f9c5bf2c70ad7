#pragma once

#include "support/ChildProcess.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class XSession;

// A private session bus and a private accessibility bus with its registry, for reading a
// program's accessibility tree in an X session. The session's root window names the
// accessibility bus (AT_SPI_BUS), as a desktop would; each process is started and stopped by its
// pid, also when a test fails half-way.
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
    QString accessibilityAddress() const;
    // What a program needs to publish its tree here, even with no screen reader running.
    QStringList environment() const;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<ChildProcess> m_session;
    std::unique_ptr<ChildProcess> m_accessibility;
    std::unique_ptr<ChildProcess> m_registry;
};
