#pragma once

// The unit of the zone inspector's fields: percent of the display, or px of the reference
// display.
enum class InspectorUnit { percent, pixels };
