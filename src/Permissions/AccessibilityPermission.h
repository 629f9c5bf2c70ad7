#pragma once

#include "Platform/Scheduler.h"
#include "Platform/WindowSystem.h"

#include <QObject>

#include <optional>

// Whether the program may manage other applications' windows, and when that changes. On this
// desktop the program is trusted while an EWMH window manager that supports what it needs is
// running (WindowSystem::isWindowManagerRunning()); there is no permission to grant and no
// system prompt.
//
// It checks at once when created and then polls: every 5.0 s while trusted and every 1.5 s while
// not, so a window manager that starts is noticed within 1.5 s and one that stops within 5 s.
// Each change of the answer restarts the polling at the new state's interval and then emits
// isTrustedChanged once; an unchanged answer does neither. Polling runs for the object's life.
//
//     AccessibilityPermission permission(windows, scheduler);
//     connect(&permission, &AccessibilityPermission::isTrustedChanged, context, [&](bool trusted) { ... });
class AccessibilityPermission : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isTrusted READ isTrusted NOTIFY isTrustedChanged)

public:
    static constexpr Scheduler::Duration trustedInterval{5000};
    static constexpr Scheduler::Duration untrustedInterval{1500};

    // The window system answers the check and the scheduler runs the polling; both must outlive
    // the object.
    AccessibilityPermission(WindowSystem &windows, Scheduler &scheduler, QObject *parent = nullptr);
    ~AccessibilityPermission() override;

    bool isTrusted() const { return m_isTrusted; }

    // Checks now, applies a change, and returns the answer.
    bool refresh();
    // There is no system prompt to show here: checks now and applies a change, like refresh().
    void requestPromptIfNeeded();
    // There is no trust entry to reset on this system: logs that and returns false. Nothing is
    // run.
    bool resetTrustEntry();

Q_SIGNALS:
    // With the new value, after every change that a check made.
    void isTrustedChanged(bool trusted);

private:
    void apply(bool trusted);
    void startPolling();

    WindowSystem &m_windows;
    Scheduler &m_scheduler;
    bool m_isTrusted = false;
    std::optional<Scheduler::TimerId> m_pollTimer;
};
