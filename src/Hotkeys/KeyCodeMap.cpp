#include "Hotkeys/KeyCodeMap.h"

#include "Platform/KeyboardLayout.h"
#include "Platform/Platform.h"

namespace KeyCodeMap {

const std::vector<std::pair<std::uint32_t, QString>> &specialGlyphs()
{
    static const std::vector<std::pair<std::uint32_t, QString>> table = {
        {36, QString(QChar(0x21A9))},
        {76, QString(QChar(0x2324))},
        {48, QString(QChar(0x21E5))},
        {49, QStringLiteral("Space")},
        {51, QString(QChar(0x232B))},
        {117, QString(QChar(0x2326))},
        {53, QString(QChar(0x238B))},
        {123, QString(QChar(0x2190))},
        {124, QString(QChar(0x2192))},
        {125, QString(QChar(0x2193))},
        {126, QString(QChar(0x2191))},
        {115, QString(QChar(0x2196))},
        {119, QString(QChar(0x2198))},
        {116, QString(QChar(0x21DE))},
        {121, QString(QChar(0x21DF))},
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

QString glyph(std::uint32_t keyCode)
{
    for (const auto &[code, text] : specialGlyphs()) {
        if (code == keyCode)
            return text;
    }
    if (std::optional<QString> text = translate(keyCode))
        return *text;
    return QStringLiteral("?");
}

std::optional<QString> translate(std::uint32_t keyCode)
{
    const KeyboardLayout *layout = Platform::keyboardLayout();
    if (!layout)
        return std::nullopt;
    std::optional<QString> text = layout->keyText(keyCode);
    if (!text || text->isEmpty())
        return std::nullopt;
    // QString::toUpper is the locale-independent full mapping ("ß" becomes "SS").
    return text->toUpper();
}

const KeyboardLayout *keyboardLayout()
{
    return Platform::keyboardLayout();
}

} // namespace KeyCodeMap
