/*
 * Keeps one stored answer to whether a usable window manager is running. The timer and the
 * callers' own checks all end in apply(), which alone changes the answer, swaps the timer and
 * emits the signal.
 */
#include "Permissions/AccessibilityPermission.h"

#include "Logging/Log.h"

#include <QPointer>

AccessibilityPermission::AccessibilityPermission(WindowSystem &windows, Scheduler &scheduler, QObject *parent)
    : QObject(parent)
    , m_windows(windows)
    , m_scheduler(scheduler)
{
    // If this first check succeeds, apply() has already started the polling and startPolling()
    // returns early; if it fails, apply() sees no change and the next call starts the timer.
    refresh();
    startPolling();
}

AccessibilityPermission::~AccessibilityPermission()
{
    if (m_pollTimer)
        m_scheduler.cancel(*m_pollTimer);
}

bool AccessibilityPermission::refresh()
{
    const bool trusted = m_windows.isWindowManagerRunning();
    apply(trusted);
    return trusted;
}

void AccessibilityPermission::requestPromptIfNeeded()
{
    apply(m_windows.isWindowManagerRunning());
}

bool AccessibilityPermission::resetTrustEntry()
{
    Log::app().error(QStringLiteral("resetTrustEntry: not available on this system — trust follows the running window "
                                    "manager, there is no entry to reset"));
    return false;
}

void AccessibilityPermission::apply(bool trusted)
{
    if (trusted == m_isTrusted)
        return;
    m_isTrusted = trusted;
    if (m_pollTimer) {
        m_scheduler.cancel(*m_pollTimer);
        m_pollTimer.reset();
    }
    // Must follow the reset above, since startPolling() does nothing while a timer is held.
    startPolling();
    Q_EMIT isTrustedChanged(trusted);
}

void AccessibilityPermission::startPolling()
{
    if (m_pollTimer)
        return;
    QPointer<AccessibilityPermission> self(this);
    m_pollTimer = m_scheduler.every(m_isTrusted ? trustedInterval : untrustedInterval, [self] {
        if (self)
            self->refresh();
    });
}
