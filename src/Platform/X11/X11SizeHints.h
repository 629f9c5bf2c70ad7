#pragma once

#include "Platform/WindowInfo.h"

#include <cstdint>
#include <vector>

// WM_NORMAL_HINTS as the mover needs them: the minimum, maximum and base sizes and the size
// increments, each only when its flag says the client set it. ICCCM's rules for a missing base
// or minimum size are left to the reader (LandingCheck applies them).
namespace X11SizeHints {

WindowInfo::SizeHints parse(const std::vector<std::uint32_t> &values);

} // namespace X11SizeHints
