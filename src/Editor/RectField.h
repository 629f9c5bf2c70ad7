#pragma once

// One of the four values of a zone's rectangle, as the inspector edits them.
enum class RectField { x, y, width, height };
