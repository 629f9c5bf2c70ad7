#pragma once

#include "Platform/TrayColors.h"

#include <cstdint>

class X11Connection;
class X11SelectionOwner;

// The system tray's colours on X11: the tray manager (the owner of _NET_SYSTEM_TRAY_S<screen>)
// may publish _NET_SYSTEM_TRAY_COLORS on its window, twelve cardinals of which the first three
// are the foreground's red, green and blue (0-65535). Read afresh on every call, from whichever
// tray runs then, so a tray that starts, ends or changes its colours is followed.
class X11TrayColors final : public TrayColors
{
    Q_OBJECT
public:
    // `connection` null: there is no tray to ask.
    X11TrayColors(X11Connection *connection, const X11SelectionOwner &trayManager);

    std::optional<QColor> foreground() const override;

private:
    X11Connection *m_connection;
    const X11SelectionOwner &m_trayManager;
    std::uint32_t m_colorsAtom = 0;
};
