#pragma once

#include "Platform/PointerMonitor.h"
#include "Platform/X11/X11NextTurn.h"

#include <QByteArray>

#include <cstdint>
#include <set>
#include <vector>

class QSocketNotifier;
struct xcb_connection_t;

// The pointer and the modifier keys on X11, on a connection of its own whose socket is watched
// from the main loop. Buttons and motion come from XInput raw events on the root window, which
// arrive whatever window holds the pointer or a grab (the window manager's move grab included);
// modifiers from XKB state notifications; while a button is down, raw key presses as well, for
// the Escape that cancels a window move. Raw events carry no position, so the position is read
// with one QueryPointer per burst of events.
class X11PointerMonitor final : public PointerMonitor
{
    Q_OBJECT

public:
    // Connects to `displayName` (empty: $DISPLAY) when started.
    explicit X11PointerMonitor(const QByteArray &displayName = {}, QObject *parent = nullptr);
    ~X11PointerMonitor() override;

    bool start() override;
    void stop() override;
    bool isRunning() const override { return m_connection != nullptr; }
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
    bool connectToServer();
    void disconnect(const QString &why);
    bool selectRawEvents(bool motion, bool keys);
    void updateMotionSelection();
    void readPointerMapping();
    void readModifierMap();
    void processEvents();
    void drainLater();
    State queryPointer() const;

    QByteArray m_displayName;
    xcb_connection_t *m_connection = nullptr;
    std::uint32_t m_root = 0;
    QSocketNotifier *m_notifier = nullptr;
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
    // The keys that type Escape in the current keymap.
    std::set<std::uint32_t> m_escapeKeycodes;
    X11NextTurn m_drainSoon{this, [this] { processEvents(); }};
};
