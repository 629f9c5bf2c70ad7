#pragma once

#include <QString>

#include <array>
#include <optional>

// The four directions of the directional hot-key actions; in stored data by their raw values.
enum class Direction { left, right, up, down };

inline constexpr std::array<Direction, 4> allDirections
    = {Direction::left, Direction::right, Direction::up, Direction::down};
// "left", "right", "up", "down".
QString rawValue(Direction direction);
// Only the four exact lower-case texts.
std::optional<Direction> directionFromRawValue(const QString &text);
