/*
 * Chooses between the stored custom colour and the application palette on each call, keeping
 * nothing in between.
 */
#include "Overlay/OverlayAccent.h"

#include "Settings/Preferences.h"

#include <QGuiApplication>
#include <QPalette>

QColor OverlayAccent::color(const Preferences &preferences)
{
    if (preferences.useCustomAccent())
        return preferences.customAccent();
    return QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight);
}
