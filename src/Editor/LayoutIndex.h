#pragma once

#include <QtGlobal>

// The editor addresses layouts by index into the store's list; an index from a view may be
// stale by the time it arrives, so every use checks it first.
namespace LayoutIndex {

inline bool valid(qsizetype idx, qsizetype count)
{
    return idx >= 0 && idx < count;
}

} // namespace LayoutIndex
