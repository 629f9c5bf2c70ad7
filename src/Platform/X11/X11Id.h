#pragma once

#include <QString>

#include <cstdint>

namespace X11Id {

// A window, atom or other server id as log lines and event traces write it.
inline QString hex(std::uint32_t id)
{
    return QStringLiteral("0x%1").arg(id, 0, 16);
}

} // namespace X11Id
