#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

// The modifier key that snaps (or, held in addition, spans) during a window drag. Stored in the
// preferences by its raw value. Masks are in the model's event-flag bits; the platform layer
// maps its own modifier state onto them.
enum class SnapModifier { shift, control, option, command, function, none };

// Every case in declared order (the order of the settings pickers).
inline constexpr std::array<SnapModifier, 6> allSnapModifiers{
    SnapModifier::shift,
    SnapModifier::control,
    SnapModifier::option,
    SnapModifier::command,
    SnapModifier::function,
    SnapModifier::none,
};

// The union of every case's mask: the keys the hold-to-preview check compares against.
inline constexpr std::uint64_t allSnapModifierFlags = 0x9e0000;

// The stored string: "shift", "control", "option", "command", "function", "none". Also the id.
QString rawValue(SnapModifier modifier);
// Exact, case-sensitive match of a raw value; anything else is no value.
std::optional<SnapModifier> snapModifierFromRawValue(const QString &raw);
// Localised title, named as this desktop's keyboards name the keys: "Shift", "Control", "Alt",
// "Super", "Fn", "None".
QString title(SnapModifier modifier);
// The modifier-flag mask; 0 for `none`, whose key is never held.
std::uint64_t flags(SnapModifier modifier);
// Whether the key is down in `eventFlags`. `none` is never held (an empty mask must not count
// as contained in every flag set).
bool isHeld(SnapModifier modifier, std::uint64_t eventFlags);
