#pragma once

#include "Hotkeys/Hotkey.h"
#include "Hotkeys/HotkeyAction.h"

#include <QString>

#include <optional>
#include <vector>

// Why a recorded chord may not be what the user wants: another action holds it, the desktop (or
// ordinary applications) use it, or another program (the window manager, say) holds it as a
// global hot key now, so that it would not reach this program.
class HotkeyConflict
{
public:
    enum class Kind { bindingCollision, systemReserved, heldElsewhere };

    static HotkeyConflict bindingCollision(const HotkeyAction &existing) { return HotkeyConflict(existing); }
    static HotkeyConflict systemReserved(const QString &name) { return HotkeyConflict(name); }
    static HotkeyConflict heldElsewhere()
    {
        HotkeyConflict conflict{QString()};
        conflict.m_heldElsewhere = true;
        return conflict;
    }

    Kind kind() const
    {
        if (m_existing)
            return Kind::bindingCollision;
        return m_heldElsewhere ? Kind::heldElsewhere : Kind::systemReserved;
    }
    // What is said of a chord another program holds, in the conflict alert and beside an action
    // whose chord could not be registered.
    static QString heldElsewhereText();
    // The action holding the chord (bindingCollision only).
    const std::optional<HotkeyAction> &existing() const { return m_existing; }
    // The desktop shortcut's name (systemReserved only).
    const QString &name() const { return m_name; }

    // The message shown to the user; only the action title inside it is localised.
    QString humanDescription() const;

    friend bool operator==(const HotkeyConflict &, const HotkeyConflict &) = default;

private:
    explicit HotkeyConflict(const HotkeyAction &existing)
        : m_existing(existing)
    { }
    explicit HotkeyConflict(const QString &name)
        : m_name(name)
    { }

    std::optional<HotkeyAction> m_existing;
    QString m_name;
    bool m_heldElsewhere = false;
};

// The well-known shortcuts of the desktop and of ordinary applications, checked before a
// recorded chord is bound. A fixed table; the desktop's actual settings are not read.
namespace SystemHotkeys {

struct Entry
{
    std::uint32_t keyCode;
    std::uint32_t modifiers;
    QString name;
};

const std::vector<Entry> &entries();

// The name of the first row whose key code and mask (all 32 bits) equal the chord's.
std::optional<QString> name(const Hotkey &hotkey);

} // namespace SystemHotkeys
