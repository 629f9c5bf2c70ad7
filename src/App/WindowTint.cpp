/*
 * Keeps a window's highlight colour in step with the preferences. Preference signals and the
 * window's own events both lead to reapply(), which has apply() build a fresh palette and set it
 * whole, so nothing is carried over from the previous accent. The preferences are held by
 * reference and must outlive the window.
 */
#include "App/WindowTint.h"

#include "Settings/Preferences.h"

#include <QEvent>
#include <QWidget>

WindowTint *WindowTint::attach(QWidget &window, const Preferences &preferences)
{
    return new WindowTint(window, preferences);
}

void WindowTint::apply(QWidget &window, const Preferences &preferences)
{
    // Only Highlight is set here; every other colour is resolved from the application's palette
    // (or the parent's), so the light and dark looks stay the application's.
    QPalette palette;
    if (preferences.useCustomAccent()) {
        const QColor accent = preferences.customAccent();
        // The disabled group is left out, so disabled controls are not given the accent.
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            palette.setColor(group, QPalette::Highlight, accent);
    }
    window.setPalette(palette);
}

WindowTint::WindowTint(QWidget &window, const Preferences &preferences)
    : QObject(&window)
    , m_window(window)
    , m_preferences(preferences)
{
    // One loop variable holds all these signals, so they must share one signature.
    for (auto signal : {&Preferences::useCustomAccentChanged, &Preferences::customAccentRedChanged,
             &Preferences::customAccentGreenChanged, &Preferences::customAccentBlueChanged,
             &Preferences::appearanceChanged})
        connect(&preferences, signal, this, &WindowTint::reapply);
    window.installEventFilter(this);
    reapply();
}

void WindowTint::reapply()
{
    apply(m_window, m_preferences);
}

bool WindowTint::eventFilter(QObject *watched, QEvent *event)
{
    // Setting the window's palette sends it PaletteChange, not the application-wide event tested
    // here, so reapplying does not trigger itself.
    if (watched == &m_window && (event->type() == QEvent::Show || event->type() == QEvent::ApplicationPaletteChange))
        reapply();
    return QObject::eventFilter(watched, event);
}
