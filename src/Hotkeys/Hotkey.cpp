#include "Hotkeys/Hotkey.h"

#include "Hotkeys/KeyCodeMap.h"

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

QString Hotkey::displayString() const
{
    QString text;
    if (carbonModifiers & controlMask)
        text += QChar(0x2303);
    if (carbonModifiers & optionMask)
        text += QChar(0x2325);
    if (carbonModifiers & shiftMask)
        text += QChar(0x21E7);
    if (carbonModifiers & commandMask)
        text += QChar(0x2318);
    return text + KeyCodeMap::glyph(keyCode);
}
