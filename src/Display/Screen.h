#pragma once

#include <QRectF>
#include <QString>

#include <optional>

// One connected display as the core sees it. Frames are in screen space: bottom-left origin, y up,
// flipped against the height of the first screen (Display/ScreenSpace.h). Two screens are equal
// when every field is.
struct Screen
{
    QRectF frame;
    QRectF visibleFrame; // the frame less the space that docks and panels reserve
    QString name; // the monitor's own name (EDID), else the output or monitor name
    QString outputName; // the platform's name for the monitor
    bool primary = false;
    // The display's UUID string (36 upper-case characters); absent when the platform gave
    // nothing to derive it from.
    std::optional<QString> displayUUID;

    friend bool operator==(const Screen &, const Screen &) = default;
};
