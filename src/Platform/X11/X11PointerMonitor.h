#pragma once

#include "Platform/PointerMonitor.h"
#include "Platform/X11/X11Connection.h"

#include <QByteArray>
#include <QPointer>

#include <cstdint>
#include <set>
#include <vector>

// The pointer and the modifier keys on X11. Buttons and motion come from XInput raw events on the
// root window, which arrive whatever window holds the pointer or a grab (the window manager's move
// grab included); modifiers from XKB state notifications; while a button is down, raw key presses
// as well, for the Escape that cancels a window move. Raw events carry no position, so the position
// is read with one QueryPointer per burst of events.
//
// It runs on an X11Connection of its own, made at start() and closed at stop(), rather than on the
// platform's main connection:
// - every receiver of a connection's eventArrived sees every event on it, and raw motion comes
//   at the pointer's rate (hundreds a second during a drag); here it wakes this class alone, not
//   the window cache, monitors and desktops that listen on the main connection;
// - the XInput version (2.2 here: from 2.1 on, raw events also arrive during another client's
//   grab) and the XKB event selection are per client; on a connection of its own they are this
//   class's alone, whatever the other connections select;
// - closing the connection at stop() drops every selection at once, so a stopped monitor costs the
//   server and the program nothing.
class X11PointerMonitor final : public PointerMonitor
{
    Q_OBJECT

public:
    // Connects to `displayName` (empty: $DISPLAY) when started.
    explicit X11PointerMonitor(const QByteArray &displayName = {}, QObject *parent = nullptr);
    ~X11PointerMonitor() override;

    bool start() override;
    void stop() override;
    bool isRunning() const override { return m_x != nullptr; }
    void setMotionWanted(bool wanted) override;
    State state() const override;

    // Whether raw motion is selected on the server now.
    bool isFollowingMotion() const { return m_motionSelected; }

    // Event flags of an X modifier state, with the modifier bits that stand for Alt and Super.
    static std::uint64_t modifierFlags(std::uint16_t xState, std::uint16_t altMask, std::uint16_t superMask);
    // The logical button of a physical one through the pointer mapping (map[physical - 1]);
    // a button outside the map is its own.
    static int logicalButton(std::uint32_t physical, const std::vector<std::uint8_t> &map);

private:
    // Selects what the monitor follows on its new connection; why that failed, or empty.
    QString setUp();
    void disconnect(const QString &why);
    bool selectRawEvents(bool motion, bool keys);
    void updateMotionSelection();
    void readPointerMapping();
    void readKeyboardMapping();
    void handle(const xcb_generic_event_t *event);
    void reportMotion();
    State queryPointer() const;

    QByteArray m_displayName;
    // Owned; a child, so that one let go of in the middle of its own event handling goes later.
    QPointer<X11Connection> m_x;
    std::uint8_t m_xinputOpcode = 0;
    std::uint8_t m_xkbEventBase = 0;
    std::vector<std::uint8_t> m_pointerMap;
    std::uint16_t m_altMask = 0;
    std::uint16_t m_superMask = 0;
    std::uint64_t m_modifiers = 0;
    // Logical buttons held, as the raw events tell them.
    std::uint32_t m_buttons = 0;
    bool m_motionWanted = false;
    bool m_motionSelected = false;
    bool m_keysSelected = false;
    // Raw motion arrived since the position was last reported.
    bool m_moved = false;
    // The keys that type Escape in the current keymap.
    std::set<std::uint32_t> m_escapeKeycodes;
};
