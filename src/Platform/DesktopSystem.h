#pragma once

#include <QObject>

#include <cstdint>

// The window manager's virtual desktops. They span all monitors. Indices count from 0; a
// window's desktop is in WindowInfo::desktop.
class DesktopSystem : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~DesktopSystem() override = default;

    // _NET_NUMBER_OF_DESKTOPS; 0 when no window manager publishes desktops.
    virtual int desktopCount() const = 0;
    // _NET_CURRENT_DESKTOP; 0 when unknown.
    virtual std::uint32_t currentDesktop() const = 0;
    // Asks the window manager to switch to another desktop.
    virtual bool requestDesktop(std::uint32_t index) = 0;

Q_SIGNALS:
    // The current desktop or the number of desktops changed.
    void desktopsChanged();
};
