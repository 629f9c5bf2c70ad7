/*
 * Holds a fixed table of labelled rectangles, in which a trailing true asks for a divider after
 * that entry.
 */
#include "Editor/ZonePresets.h"

namespace ZonePresets {

const QList<Preset> &all()
{
    // Built on the first call and shared by later ones, so the returned reference does not dangle
    // when the function ends.
    static const QList<Preset> presets{
        {"Fill entire display", QRectF(0, 0, 1, 1)},
        {"Left Half", QRectF(0, 0, 0.5, 1)},
        {"Right Half", QRectF(0.5, 0, 0.5, 1)},
        {"Top Half", QRectF(0, 0, 1, 0.5)},
        {"Bottom Half", QRectF(0, 0.5, 1, 0.5), true},
        {"Top-left quarter", QRectF(0, 0, 0.5, 0.5)},
        {"Top-right quarter", QRectF(0.5, 0, 0.5, 0.5)},
        {"Bottom-left quarter", QRectF(0, 0.5, 0.5, 0.5)},
        {"Bottom-right quarter", QRectF(0.5, 0.5, 0.5, 0.5), true},
        {"Centered 50%", QRectF(0.25, 0.25, 0.5, 0.5)},
    };
    return presets;
}

} // namespace ZonePresets
