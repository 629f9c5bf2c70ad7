#pragma once

#include "Platform/GlobalHotkeyBackend.h"
#include "Platform/X11/X11KeyboardLayout.h"
#include "Platform/X11/X11ModifierMasks.h"
#include "Platform/X11/X11NextTurn.h"

#include <QByteArray>
#include <QObject>

#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

class X11Connection;
struct xkb_context;
struct xkb_state;

// Global hot keys on X11: passive key grabs on the root window, on a connection of its own, so
// that the key events of its grabs come to it alone. It also keeps the live keyboard layout
// (keymap, current group and modifier map), following layout switches and keymap changes
// (setxkbmap, xmodmap); after a keymap change every hot key is grabbed again on its new key.
class X11HotkeyBackend final : public GlobalHotkeyBackend
{
    Q_OBJECT
public:
    // The X modifier bits of a stored modifier mask (Hotkeys/Hotkey.h): Shift and Control are
    // fixed bits, Alt and Super whichever bits the modifier map gives them now.
    static std::uint16_t xModifiers(std::uint32_t carbonModifiers, const X11ModifierMasks &masks);

    // Connects to `displayName` (empty: $DISPLAY). Without a connection every registration
    // reports `unavailable` and the layout has no keys.
    explicit X11HotkeyBackend(const QByteArray &displayName = {}, QObject *parent = nullptr);
    ~X11HotkeyBackend() override;

    bool isConnected() const;
    // The live keyboard layout, for the key glyphs and the shortcut recorder.
    const X11KeyboardLayout &keyboardLayout() const { return m_layout; }
    const X11ModifierMasks &currentModifierMasks() const { return m_masks; }

    int registerHotkey(HotkeyId id, std::uint32_t keyCode, std::uint32_t carbonModifiers) override;
    void unregisterHotkey(HotkeyId id) override;
    // Asks the server for the chord's grabs and lets them go at once: refused means another
    // client holds one of them.
    bool isHeldElsewhere(std::uint32_t keyCode, std::uint32_t carbonModifiers) override;

    // Handles every event that has arrived; the event loop does so as well.
    void processEvents();

private:
    struct Grab
    {
        std::uint32_t keyCode;
        std::uint32_t carbonModifiers;
        std::uint32_t xKeycode = 0;
        std::uint16_t xModifiers = 0;
        bool grabbed = false;
    };

    bool setUpKeyboard();
    void releaseKeyboard();
    void handleEvent(const xcb_generic_event_t *event);
    void refreshKeymapSoon();
    void refreshKeymap();
    void refreshModifierMasks();
    X11ModifierMasks readModifierMasks(xkb_keymap *keymap) const;
    // A key and the full set of modifier bits, as the server holds a grab.
    using ServerGrab = std::pair<std::uint32_t, std::uint16_t>;
    // Grabs `grab` on its key in the current keymap. Of `held`, grabs this connection already
    // holds, none is asked for again and none is let go when the hot key fails.
    int grab(Grab &grab, const std::set<ServerGrab> &held = {});
    void ungrab(Grab &grab);
    void regrabAll(const std::set<ServerGrab> &before);
    std::set<ServerGrab> serverGrabs(const Grab &grab) const;
    std::vector<std::uint16_t> lockCombinations() const;
    void handleKey(bool press, std::uint32_t keycode, std::uint16_t state, std::uint32_t time);

    std::unique_ptr<X11Connection> m_x;
    xkb_context *m_context = nullptr;
    xkb_state *m_state = nullptr;
    std::int32_t m_deviceId = -1;
    std::uint8_t m_xkbEventBase = 0;
    X11NextTurn m_refreshKeymapSoon{this, [this] {
        if (isConnected())
            refreshKeymap();
    }};

    X11KeyboardLayout m_layout;
    X11ModifierMasks m_masks;
    std::map<HotkeyId, Grab> m_grabs;
    // Keys of hot keys held down now: a press of a held key is the keyboard's auto-repeat.
    std::set<std::uint32_t> m_held;
    std::uint32_t m_lastReleaseKeycode = 0;
    std::uint32_t m_lastReleaseTime = 0;
};
