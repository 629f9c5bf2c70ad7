#pragma once

#include "Platform/ReducedMotion.h"

#include <QObject>
#include <QVariant>

#include <optional>

// Whether the desktop asks programs to keep motion down, read from the freedesktop settings
// portal and followed while the program runs: the portal's own "reduced-motion" (1 asks for
// less motion), or GNOME's "enable-animations" switched off. Without a session bus or portal
// motion is not reduced, and nothing waits for one.
class DesktopMotion : public QObject, public ReducedMotion
{
    Q_OBJECT
public:
    // `readDesktop` false: starts unreduced and listens to nothing (tests set it by hand).
    explicit DesktopMotion(bool readDesktop = true, QObject *parent = nullptr);

    bool isReduced() const override { return m_portalReduced || m_animationsOff; }

    // What one portal setting says; none for a setting this does not follow or a value it
    // cannot read.
    struct Reading
    {
        bool portal = false; // "reduced-motion", else "enable-animations"
        bool reduced = false;
    };
    static std::optional<Reading> fromPortal(const QString &group, const QString &key, const QVariant &value);

    // Records what a setting says and reports a change of the outcome.
    void take(const Reading &reading);

Q_SIGNALS:
    void changed();

private:
    bool m_portalReduced = false;
    bool m_animationsOff = false;
};
