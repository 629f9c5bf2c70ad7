#pragma once

#include "Window/AXWindow.h"
#include "HotkeyObserver.h"
#include "ProgramParts.h"

#include <QRect>
#include <QString>

#include <chrono>

// The desk the chord benchmarks time their moves on: one framed xlogo on the session and a
// library of one layout, the left and the right half.
struct HalvesDesk : ProgramParts
{
    std::optional<XSession::Client> logo;
    std::optional<QMargins> extents;

    // An empty string, or what went wrong.
    QString open(XSession &x)
    {
        if (const QString error = startFramedXlogo(x, logo, extents); !error.isEmpty())
            return error;
        ProgramParts::open(x);
        store->setLayouts({Layout{QUuid::createUuid(), QStringLiteral("Halves"),
            {Zone{QUuid::createUuid(), QRectF(0, 0, 0.5, 1), std::nullopt},
                Zone{QUuid::createUuid(), QRectF(0.5, 0, 0.5, 1), std::nullopt}},
            false}});
        return {};
    }

    // The client area of a window in zone 1 or 2 of the 1920 x 1080 screen: the half less the
    // decorations.
    QRect clientArea(int zone) const { return QRect(zone == 1 ? 0 : 960, 0, 960, 1080).marginsRemoved(*extents); }

    // Raises the xlogo, which then has the focus, and warms the chords up with `settle` after each
    // press (HotkeyBench::warmUp); an empty string, or what is not ready.
    QString ready(HotkeyBench::Observer &observer, std::chrono::milliseconds settle)
    {
        AXWindow::raise(platform->windows(), WindowRef(logo->window));
        idle(std::chrono::milliseconds(300));
        if (!observer.ok()
            || AXWindow::focusedWindow(platform->windows(), platform->desktops()) != WindowRef(logo->window))
            return QStringLiteral("observer or focus not ready");
        if (!HotkeyBench::warmUp(observer, clientArea(1), clientArea(2), *extents, settle))
            return QStringLiteral("no hot-key press arrived");
        return {};
    }
};
