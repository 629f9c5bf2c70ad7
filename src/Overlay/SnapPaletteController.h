#pragma once

#include "Display/Screen.h"
#include "Models/Layout.h"
#include "Overlay/SnapPalettePanel.h"
#include "Platform/Scheduler.h"
#include "Platform/WindowRef.h"

#include <QColor>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>

#include <chrono>
#include <functional>
#include <optional>

class DisplaySystem;
class FloatingPanels;
class PointerMonitor;
class QKeyEvent;
class WindowSystem;

// The snap palette: at most one small panel at the pointer with the zones of a layout and the
// quick actions, which takes the keyboard so that a digit picks a zone and Escape closes it. It
// holds the keyboard without taking the focus, so the user's window stays the active one; where
// the desktop refuses that, it takes the focus instead. It closes after a pick, on Escape, on its
// own hot key, and when the user goes elsewhere (a click outside it, another window activated,
// the keyboard gone); every way out lets the keyboard go.
class SnapPaletteController : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds fadeInDuration{140};
    static constexpr std::chrono::milliseconds quickFadeDuration{80};
    // How long the desktop may take to give the focus back before the target window is asked
    // to take it.
    static constexpr std::chrono::milliseconds focusReturnDelay{150};
    // A panel the window manager maps cannot hold the keyboard until it is mapped: the grab is
    // tried again this often, for this long, before the palette takes the focus instead.
    static constexpr std::chrono::milliseconds keyboardRetryDelay{25};
    static constexpr std::chrono::milliseconds keyboardHoldPatience{500};

    // Whether a key closes the palette besides Escape: its own hot key, which does not reach the
    // hot keys while the palette holds the keyboard.
    using KeyFilter = std::function<bool(const QKeyEvent &)>;

    // The palette opens at the pointer as `pointerMonitor` reads it. Without `closesOnKey` only
    // Escape closes it from the keyboard.
    SnapPaletteController(FloatingPanels &panels, Scheduler &scheduler, PointerMonitor &pointerMonitor,
        WindowSystem &windows, const DisplaySystem &displays, KeyFilter closesOnKey = {}, QObject *parent = nullptr);
    ~SnapPaletteController() override;

    // Opens a new palette at the pointer, closing an open one first. `onSnap` hears the picked
    // rectangle (fractions of the visible frame, top-left origin); the palette then closes.
    // `target`, the window the pick is for, gets the focus back after the palette closes should
    // the desktop leave no window active.
    void show(const std::optional<Layout> &layout, const std::optional<QColor> &accent, bool motion,
        std::function<void(const QRectF &)> onSnap, std::optional<WindowRef> target = std::nullopt);
    // Fades the open palette out and forgets it; nothing while closed.
    void close();
    bool isOpen() const { return m_panel != nullptr; }
    SnapPalettePanel *panel() const { return m_panel; }

    // The panel's origin (screen space, bottom-left) for a panel of `size` centred on `point`
    // (screen space), kept 8 px inside the visible frame of the screen holding the point,
    // else of the main screen; unchanged without either. Too large a panel keeps its right or
    // top edge inside.
    static QPointF origin(const QPointF &point, const QSizeF &size, const QList<Screen> &screens,
        const std::optional<Screen> &mainScreen);
    // The zone, counted from 1, that a key picks among `zoneCount` zones: the digits 1 to 9.
    static std::optional<int> zoneNumber(int key, qsizetype zoneCount);

protected:
    // While the palette holds the keyboard, keys the toolkit hands to another of our windows are
    // the palette's as well.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void returnFocus(std::optional<WindowRef> target);
    void holdKeyboard(std::chrono::milliseconds patience);
    void letKeyboardGo();
    void pressedElsewhere(const QPointF &at);

    FloatingPanels &m_panels;
    Scheduler &m_scheduler;
    PointerMonitor &m_pointer;
    WindowSystem &m_windows;
    const DisplaySystem &m_displays;
    KeyFilter m_closesOnKey;
    // The panel holding the keyboard, and the window active when it took it.
    QPointer<SnapPalettePanel> m_keyboardHolder;
    std::optional<WindowRef> m_activeAtOpen;
    QPointer<SnapPalettePanel> m_panel;
    // Panels fading out after they closed; they go with the controller at the latest.
    QList<QPointer<SnapPalettePanel>> m_closing;
};
