#include "Platform/X11/X11SizeHints.h"

#include <cstdint>

namespace X11SizeHints {

WindowInfo::SizeHints parse(const std::vector<std::uint32_t> &values, bool *implausible)
{
    // flags, x, y, width, height, min w/h, max w/h, increment w/h, min and max aspect, base w/h,
    // gravity; old clients send the first 15 only.
    enum : std::uint32_t { minimumSize = 16, maximumSize = 32, resizeIncrement = 64, baseSize = 256 };
    WindowInfo::SizeHints hints;
    if (values.size() < 11)
        return hints;
    const std::uint32_t flags = values[0];
    constexpr std::int32_t largestWindow = 65535;
    const auto size = [&](std::size_t at, bool noteTooLarge) {
        // Sizes are signed 32-bit on the wire; a negative one is no size.
        const auto w = std::int32_t(values[at]);
        const auto h = std::int32_t(values[at + 1]);
        if (w < 0 || h < 0)
            return QSizeF();
        if (w > largestWindow || h > largestWindow) {
            if (noteTooLarge && implausible)
                *implausible = true;
            return QSizeF();
        }
        return QSizeF(w, h);
    };
    if (flags & minimumSize)
        hints.minimum = size(5, true);
    if (flags & maximumSize)
        hints.maximum = size(7, false);
    if (flags & resizeIncrement)
        hints.increment = size(9, true);
    if ((flags & baseSize) && values.size() >= 17)
        hints.base = size(15, true);
    return hints;
}

} // namespace X11SizeHints
