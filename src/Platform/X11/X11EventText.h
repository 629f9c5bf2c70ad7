#pragma once

#include <QString>

#include <xcb/xcb.h>

#include <cstdint>
#include <functional>

// One line about an X event for the event trail: its type's name, the window it concerns and the
// fields that say what happened.
//
//     X11EventText::Names names{[&](xcb_atom_t a) { return nameOf(a); }, randrBase};
//     X11EventText::describe(event, names);
//     // "PropertyNotify window 0x1a00003 atom _NET_WM_NAME (new value)"
namespace X11EventText {

// What the line needs from the connection: atom names and where the extensions' events start.
// An atom without a name source, or an extension not in use (-1, 0), is written as its number.
struct Names
{
    std::function<QString(xcb_atom_t)> atom;
    int randrBase = -1;
    int xkbBase = -1;
    int xfixesBase = -1;
    std::uint8_t xinputOpcode = 0;
};

QString describe(const xcb_generic_event_t *event, const Names &names);

} // namespace X11EventText
