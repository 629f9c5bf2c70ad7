#include "Hotkeys/KeyCodeMap.h"

#include "Platform/KeyboardLayout.h"

#include <algorithm>
#include <iterator>

namespace KeyCodeMap {

const std::vector<std::pair<std::uint32_t, QString>> &specialGlyphs()
{
    // Named as Qt writes them in the program's own menus and as Linux desktops show chords.
    static const std::vector<std::pair<std::uint32_t, QString>> table = {
        {36, QStringLiteral("Return")},
        {76, QStringLiteral("Enter")},
        {48, QStringLiteral("Tab")},
        {49, QStringLiteral("Space")},
        {51, QStringLiteral("Backspace")},
        {117, QStringLiteral("Del")},
        {114, QStringLiteral("Ins")},
        {53, QStringLiteral("Esc")},
        {123, QStringLiteral("Left")},
        {124, QStringLiteral("Right")},
        {125, QStringLiteral("Down")},
        {126, QStringLiteral("Up")},
        {115, QStringLiteral("Home")},
        {119, QStringLiteral("End")},
        {116, QStringLiteral("PgUp")},
        {121, QStringLiteral("PgDown")},
        {122, QStringLiteral("F1")},
        {120, QStringLiteral("F2")},
        {99, QStringLiteral("F3")},
        {118, QStringLiteral("F4")},
        {96, QStringLiteral("F5")},
        {97, QStringLiteral("F6")},
        {98, QStringLiteral("F7")},
        {100, QStringLiteral("F8")},
        {101, QStringLiteral("F9")},
        {109, QStringLiteral("F10")},
        {103, QStringLiteral("F11")},
        {111, QStringLiteral("F12")},
        {105, QStringLiteral("F13")},
        {107, QStringLiteral("F14")},
        {113, QStringLiteral("F15")},
    };
    return table;
}

bool isKeypad(std::uint32_t keyCode)
{
    // Decimal point, multiply, add, divide, Enter, subtract, equals, then the digits 0 to 9.
    static constexpr std::uint32_t keys[] = {65, 67, 69, 75, 76, 78, 81, 82, 83, 84, 85, 86, 87, 88, 89, 91, 92};
    return std::find(std::begin(keys), std::end(keys), keyCode) != std::end(keys);
}

QString glyph(const KeyboardLayout *layout, std::uint32_t keyCode)
{
    QString text;
    for (const auto &[code, name] : specialGlyphs()) {
        if (code == keyCode)
            text = name;
    }
    if (text.isEmpty())
        text = translate(layout, keyCode).value_or(QStringLiteral("?"));
    // The keypad's keys would otherwise read like the main row's ("1", "Enter").
    return isKeypad(keyCode) ? QStringLiteral("Num+") + text : text;
}

std::optional<QString> translate(const KeyboardLayout *layout, std::uint32_t keyCode)
{
    if (!layout)
        return std::nullopt;
    std::optional<QString> text = layout->keyText(keyCode);
    if (!text || text->isEmpty())
        return std::nullopt;
    // QString::toUpper is the locale-independent full mapping ("ß" becomes "SS").
    return text->toUpper();
}

} // namespace KeyCodeMap
