#pragma once

// The unit of the zone inspector's fields: percent of the display, or points of the reference
// display.
enum class InspectorUnit { percent, pixels };
