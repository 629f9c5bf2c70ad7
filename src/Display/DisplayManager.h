#pragma once

#include "Display/Screen.h"

#include <QList>
#include <QObject>
#include <QPointF>

#include <optional>

class DisplaySystem;

// The connected screens for the whole program, the primary first, with the UUID string that
// identifies each display everywhere (bindings, rules, scenes). One instance lives for the life of
// the process; it follows the DisplaySystem it is given, whose change signals are already
// coalesced to one per turn of the event loop.
class DisplayManager : public QObject
{
    Q_OBJECT

public:
    // `displays` must outlive the manager.
    explicit DisplayManager(DisplaySystem &displays, QObject *parent = nullptr);

    const QList<Screen> &screens() const { return m_screens; }
    // The first screen whose frame contains the point (screen space); minimum edges belong to a
    // frame, maximum edges do not.
    std::optional<Screen> screen(const QPointF &at) const;
    static std::optional<QString> displayUUID(const Screen &screen) { return screen.displayUUID; }
    // The connected screen with that display UUID, if any.
    std::optional<Screen> screenWithUUID(const QString &displayUUID) const;

    // The display system the screens come from: the conversions between window and screen space
    // (Display/ScreenSpace.h) read its first screen.
    const DisplaySystem &displaySystem() const { return m_displays; }
    // The display system's screens now, in screen space (screens() may not have caught up yet).
    QList<Screen> currentScreens() const;
    // Reads the screens again; notifies only when the list differs.
    void refresh();

Q_SIGNALS:
    void screensChanged();

private:
    DisplaySystem &m_displays;
    QList<Screen> m_screens;
};
