#pragma once

#include <QObject>

#include <cstdint>

// System-wide hot keys, as the hot-key manager needs them from the desktop. A chord comes as the
// settings file stores it (Hotkeys/Hotkey.h): a key number by position and a mask of modifier
// roles (Super 0x0100, Shift 0x0200, Alt 0x0800, Control 0x1000); the backend finds the key and
// the modifier bits they stand for on the desktop it runs on.
class GlobalHotkeyBackend : public QObject
{
    Q_OBJECT
public:
    using HotkeyId = std::uint32_t;

    // Status of a registration. Other values are the desktop's own error codes (on X11 the X
    // error code of the refused grab).
    static constexpr int noError = 0;
    // The X protocol's BadAccess: the chord is owned by another program, or already by us.
    static constexpr int alreadyTaken = 10;
    // The current keyboard layout has no key for the chord's key code.
    static constexpr int noSuchKey = -1;
    // The desktop offers no global hot keys (on X11: no connection to the X server).
    static constexpr int unavailable = -2;

    using QObject::QObject;

    // Makes the chord a system-wide hot key that reports `id` when pressed. Returns noError or
    // the reason it was refused; a refused chord leaves nothing registered behind.
    virtual int registerHotkey(HotkeyId id, std::uint32_t keyCode, std::uint32_t carbonModifiers) = 0;
    // Releases the hot key `id`; an unknown id does nothing.
    virtual void unregisterHotkey(HotkeyId id) = 0;
    // Whether another program holds the chord as a global hot key now (a chord registered here
    // is not another program's). Nothing is left registered by asking.
    virtual bool isHeldElsewhere(std::uint32_t keyCode, std::uint32_t carbonModifiers) = 0;

Q_SIGNALS:
    // A registered hot key was pressed: once per press however long the chord is held. Emitted
    // from the desktop's event handling; a listener that acts on it defers the work.
    void pressed(GlobalHotkeyBackend::HotkeyId id);
    // The keyboard mapping changed (another keymap, layout or modifier map): a chord may now sit
    // on other keys, and one another program held may be free.
    void keyboardChanged();
};
