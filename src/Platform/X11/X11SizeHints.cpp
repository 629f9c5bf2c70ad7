#include "Platform/X11/X11SizeHints.h"

#include <cstdint>

namespace X11SizeHints {

WindowInfo::SizeHints parse(const std::vector<std::uint32_t> &values, const QSizeF &screen, bool *implausible)
{
    // flags, x, y, width, height, min w/h, max w/h, increment w/h, min and max aspect, base w/h,
    // gravity; old clients send the first 15 only.
    enum : std::uint32_t { minimumSize = 16, maximumSize = 32, resizeIncrement = 64, baseSize = 256 };
    WindowInfo::SizeHints hints;
    if (values.size() < 11)
        return hints;
    const std::uint32_t flags = values[0];
    const auto noteImplausible = [&] {
        if (implausible)
            *implausible = true;
        return QSizeF();
    };
    const auto size = [&](std::size_t at, bool isMaximum) {
        // Sizes are signed 32-bit on the wire.
        const auto w = std::int32_t(values[at]);
        const auto h = std::int32_t(values[at + 1]);
        if (w < 0 || h < 0)
            return noteImplausible();
        if (w > screen.width() || h > screen.height())
            return isMaximum ? QSizeF() : noteImplausible();
        return QSizeF(w, h);
    };
    if (flags & minimumSize)
        hints.minimum = size(5, false);
    if (flags & maximumSize)
        hints.maximum = size(7, true);
    if (flags & resizeIncrement)
        hints.increment = size(9, false);
    if ((flags & baseSize) && values.size() >= 17)
        hints.base = size(15, false);
    return hints;
}

} // namespace X11SizeHints
