#include "Window/OwnMoves.h"

#include "Platform/WindowSystem.h"

OwnMoves::OwnMoves(WindowSystem &windows)
    : QObject(&windows)
{ }

OwnMoves &OwnMoves::of(WindowSystem &windows)
{
    if (auto *record = windows.findChild<OwnMoves *>(QString(), Qt::FindDirectChildrenOnly))
        return *record;
    return *new OwnMoves(windows);
}

void OwnMoves::note(WindowRef window, Duration now)
{
    // Old entries go as new ones come, so windows that are gone are not kept for long.
    for (auto it = m_latest.begin(); it != m_latest.end();) {
        if (now - *it >= settleTime)
            it = m_latest.erase(it);
        else
            ++it;
    }
    m_latest.insert(window, now);
}

bool OwnMoves::explains(WindowRef window, Duration since, Duration now) const
{
    const auto it = m_latest.constFind(window);
    return it != m_latest.cend() && *it >= since && now - *it < settleTime;
}
