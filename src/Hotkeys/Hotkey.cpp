/*
 * Builds a chord from the modifier flags of a key event and turns a chord into text for display,
 * both by way of the mask bits.
 */
#include "Hotkeys/Hotkey.h"

#include "Hotkeys/KeyCodeMap.h"

#include <QStringList>

std::optional<Hotkey> Hotkey::fromEvent(std::uint32_t keyCode, bool command, bool option, bool shift, bool control)
{
    std::uint32_t mask = 0;
    if (command)
        mask |= commandMask;
    if (option)
        mask |= optionMask;
    if (shift)
        mask |= shiftMask;
    if (control)
        mask |= controlMask;
    if (mask == 0)
        return std::nullopt;
    return Hotkey(keyCode, mask);
}

QString Hotkey::displayString(const KeyboardLayout *layout) const
{
    QStringList parts;
    if (carbonModifiers & controlMask)
        parts << QStringLiteral("Ctrl");
    if (carbonModifiers & optionMask)
        parts << QStringLiteral("Alt");
    if (carbonModifiers & shiftMask)
        parts << QStringLiteral("Shift");
    if (carbonModifiers & commandMask)
        parts << QStringLiteral("Super");
    // The key text is added regardless of the mask, so a chord without modifiers reads as the key
    // alone, with no leading "+".
    parts << KeyCodeMap::glyph(layout, keyCode);
    return parts.join(QLatin1Char('+'));
}
