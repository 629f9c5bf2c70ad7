/*
 * Converts a direction to its stored text and back; reading compares the text with what rawValue
 * gives for each listed direction, so the texts are spelled in one place.
 */
#include "Hotkeys/Direction.h"

QString rawValue(Direction direction)
{
    switch (direction) {
    case Direction::left:
        return QStringLiteral("left");
    case Direction::right:
        return QStringLiteral("right");
    case Direction::up:
        return QStringLiteral("up");
    case Direction::down:
        return QStringLiteral("down");
    }
    return {};
}

std::optional<Direction> directionFromRawValue(const QString &text)
{
    for (Direction direction : allDirections) {
        if (rawValue(direction) == text)
            return direction;
    }
    return std::nullopt;
}
