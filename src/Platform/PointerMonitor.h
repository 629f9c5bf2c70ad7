#pragma once

#include <QObject>
#include <QPointF>

#include <cstdint>

// Pointer buttons, pointer motion and modifier keys anywhere on the desktop, observed without
// grabbing anything: the window under the pointer still gets every event. Positions are in
// window space (root coordinates, y down). Buttons are logical buttons (1 left, 2 middle, 3
// right), after the user's pointer mapping. Modifiers are event-flag bits (the values below);
// Caps Lock and Num Lock never count.
//
// Motion costs the desktop something on every pointer move, so it is only reported while a
// button is down or while someone asked for it with setMotionWanted().
class PointerMonitor : public QObject
{
    Q_OBJECT

public:
    static constexpr std::uint64_t shiftFlag = 0x20000;
    static constexpr std::uint64_t controlFlag = 0x40000;
    static constexpr std::uint64_t optionFlag = 0x80000;
    static constexpr std::uint64_t commandFlag = 0x100000;
    static constexpr std::uint64_t functionFlag = 0x800000;

    struct State
    {
        QPointF position;
        std::uint32_t buttons = 0; // bit n-1 set while button n is down
        std::uint64_t modifierFlags = 0;
        friend bool operator==(const State &, const State &) = default;
    };

    using QObject::QObject;

    // Starts observing; false when the desktop cannot be observed (then nothing is reported).
    // Starting a running monitor does nothing.
    virtual bool start() = 0;
    // Stops observing; no event is reported after it returns.
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;

    // Reports motion also while no button is down.
    virtual void setMotionWanted(bool wanted) = 0;

    // The pointer and the modifiers right now, read from the desktop.
    virtual State state() const = 0;

Q_SIGNALS:
    void buttonPressed(int button, const QPointF &position);
    void buttonReleased(int button, const QPointF &position);
    void pointerMoved(const QPointF &position);
    void modifiersChanged(std::uint64_t modifierFlags);
    // Escape went down while a button was held: window managers cancel the move or resize they
    // run for that button, and put the window back. Reported only while a button is down.
    void escapePressed();
};
