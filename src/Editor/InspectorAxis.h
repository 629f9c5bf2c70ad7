#pragma once

// The horizontal axis (x and width) or the vertical axis (y and height) of a zone.
enum class InspectorAxis { horizontal, vertical };
