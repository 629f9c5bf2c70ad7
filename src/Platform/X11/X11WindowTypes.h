#pragma once

#include "Platform/WindowInfo.h"

#include <xcb/xcb_ewmh.h>

#include <cstdint>
#include <vector>

// The window type from _NET_WM_WINDOW_TYPE: the first type in the list that the program knows
// wins, as EWMH asks; no list is Untyped, a list of unknown types is Other.
namespace X11WindowTypes {

WindowType fromAtoms(const std::vector<std::uint32_t> &atoms, const xcb_ewmh_connection_t &ewmh);

} // namespace X11WindowTypes
