#pragma once

#include "Platform/WindowInfo.h"

#include <QSizeF>

#include <cstdint>
#include <vector>

// WM_NORMAL_HINTS as the mover needs them: the minimum, maximum and base sizes and the size
// increments, each only when its flag says the client set it. ICCCM's rules for a missing base
// or minimum size are left to the reader (LandingCheck applies them).
namespace X11SizeHints {

// Any client may write the hints. A minimum, base or increment that is negative or does not fit
// on the `screen` cannot belong to a window there: it is absent, and `implausible` (when given) is
// set. A maximum beyond the screen only says there is none; a negative one is absent and
// implausible.
WindowInfo::SizeHints parse(
    const std::vector<std::uint32_t> &values, const QSizeF &screen, bool *implausible = nullptr);

} // namespace X11SizeHints
