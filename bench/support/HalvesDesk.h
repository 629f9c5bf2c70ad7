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
