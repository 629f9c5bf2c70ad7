#pragma once

// The arrow key of a keyboard nudge.
enum class ArrowDirection { left, right, up, down };
