#pragma once

#include "Platform/WindowInfo.h"

#include <cstdint>
#include <vector>

// WM_NORMAL_HINTS as the mover needs them: the minimum, maximum and base sizes and the size
// increments, each only when its flag says the client set it. ICCCM's rules for a missing base
// or minimum size are left to the reader (LandingCheck applies them).
namespace X11SizeHints {

// No window is larger than X sizes go (16 bits): a minimum, base or increment beyond that is
// absent, and `implausible` (when given) is set; a maximum beyond it only says there is none.
WindowInfo::SizeHints parse(const std::vector<std::uint32_t> &values, bool *implausible = nullptr);

} // namespace X11SizeHints
