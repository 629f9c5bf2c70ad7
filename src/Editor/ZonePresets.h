#pragma once

#include <QList>
#include <QRectF>

// The fixed rectangles of the zone menu's "Resize to" submenu, in menu order.
namespace ZonePresets {

struct Preset
{
    const char *label; // English text, the string table's key
    QRectF rect; // display fractions, top-left origin
    bool dividerAfter = false;
};

const QList<Preset> &all();

} // namespace ZonePresets
