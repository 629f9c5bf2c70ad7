/*
 * Turns a raw xcb event into one line of text. describe() strips the sent flag from the type,
 * hands GenericEvents to generic() and the others to core(), and tries extension() when the text
 * comes back empty. An empty string thus means "not known here" between these steps, and the bare
 * event number is the last resort. No state is kept: atom names and the extensions' numbers come
 * in with Names.
 */
#include "Platform/X11/X11EventText.h"

#include "Platform/X11/X11Id.h"

#include <xcb/randr.h>
#include <xcb/xfixes.h>
#include <xcb/xinput.h>
// The XKB protocol header names a member "explicit".
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <QStringList>

namespace X11EventText {

using X11Id::hex;

namespace {

// Never returns an empty text. Without a name source, or when the source has no name, atom 300
// becomes "atom 300"; the null atom is answered before the source is asked.
QString atomText(xcb_atom_t atom, const Names &names)
{
    if (atom == XCB_ATOM_NONE)
        return QStringLiteral("none");
    if (names.atom) {
        const QString name = names.atom(atom);
        if (!name.isEmpty())
            return name;
    }
    return QStringLiteral("atom %1").arg(atom);
}

// Reinterprets the bytes without a check, so the caller must have established the event's type
// first. The reference is valid only as long as the event itself.
template<typename Event>
const Event &as(const xcb_generic_event_t *event)
{
    return *reinterpret_cast<const Event *>(event);
}

// Key, button and motion events share one layout.
QString input(const char *type, const xcb_key_press_event_t &e, const QString &detail)
{
    // The three texts go in with one arg() call and the numbers follow. The state is a bit mask of
    // modifiers and buttons, hence hexadecimal: Shift and Control held together (1 and 4) read
    // 0x5.
    return QStringLiteral("%1 window %2 %3 at %4,%5 state 0x%6")
        .arg(QLatin1String(type), hex(e.event), detail)
        .arg(e.root_x)
        .arg(e.root_y)
        .arg(e.state, 0, 16);
}

// Serves both directions, since xcb defines the leave event as the same struct as the enter event.
// The casts make the byte-sized fields print as numbers.
QString crossing(const char *type, const xcb_enter_notify_event_t &e)
{
    return QStringLiteral("%1 window %2 at %3,%4 mode %5 detail %6")
        .arg(QLatin1String(type), hex(e.event))
        .arg(e.root_x)
        .arg(e.root_y)
        .arg(uint(e.mode))
        .arg(uint(e.detail));
}

// Expects the type with the sent flag already removed; the event still carries that flag.
QString core(const xcb_generic_event_t *event, int type, const Names &names)
{
    switch (type) {
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE: {
        const auto &e = as<xcb_key_press_event_t>(event);
        return input(
            type == XCB_KEY_PRESS ? "KeyPress" : "KeyRelease", e, QStringLiteral("keycode %1").arg(uint(e.detail)));
    }
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE: {
        const auto &e = as<xcb_key_press_event_t>(event);
        return input(type == XCB_BUTTON_PRESS ? "ButtonPress" : "ButtonRelease", e,
            QStringLiteral("button %1").arg(uint(e.detail)));
    }
    case XCB_MOTION_NOTIFY:
        // A motion event's detail byte only tells a normal event from a hint, so a fixed word
        // fills the place that keycode or button takes in the others.
        return input("MotionNotify", as<xcb_key_press_event_t>(event), QStringLiteral("moved"));
    case XCB_ENTER_NOTIFY:
        return crossing("EnterNotify", as<xcb_enter_notify_event_t>(event));
    case XCB_LEAVE_NOTIFY:
        return crossing("LeaveNotify", as<xcb_enter_notify_event_t>(event));
    case XCB_FOCUS_IN:
    case XCB_FOCUS_OUT: {
        const auto &e = as<xcb_focus_in_event_t>(event);
        return QStringLiteral("%1 window %2 mode %3 detail %4")
            .arg(QLatin1String(type == XCB_FOCUS_IN ? "FocusIn" : "FocusOut"), hex(e.event))
            .arg(uint(e.mode))
            .arg(uint(e.detail));
    }
    case XCB_EXPOSE: {
        // The count tells how many Expose events for this window are still to follow at least; "0
        // more" marks the last of a series, when a full redraw can start.
        const auto &e = as<xcb_expose_event_t>(event);
        return QStringLiteral("Expose window %1 %2,%3 %4x%5 (%6 more)")
            .arg(hex(e.window))
            .arg(e.x)
            .arg(e.y)
            .arg(e.width)
            .arg(e.height)
            .arg(e.count);
    }
    case XCB_CREATE_NOTIFY: {
        const auto &e = as<xcb_create_notify_event_t>(event);
        // The last placeholder touches the size because its text brings its own leading space; for
        // an ordinary window it is empty and leaves no trailing blank.
        return QStringLiteral("CreateNotify window %1 parent %2 at %3,%4 size %5x%6%7")
            .arg(hex(e.window), hex(e.parent))
            .arg(e.x)
            .arg(e.y)
            .arg(e.width)
            .arg(e.height)
            .arg(e.override_redirect ? QStringLiteral(" override-redirect") : QString());
    }
    case XCB_DESTROY_NOTIFY:
        // The struct also has an "event" field, the window on which the event was selected. With a
        // selection on the root that would be the root, so the line names the window that was
        // destroyed. The unmap, map and reparent cases do the same.
        return QStringLiteral("DestroyNotify window %1").arg(hex(as<xcb_destroy_notify_event_t>(event).window));
    case XCB_UNMAP_NOTIFY:
        return QStringLiteral("UnmapNotify window %1").arg(hex(as<xcb_unmap_notify_event_t>(event).window));
    case XCB_MAP_NOTIFY:
        return QStringLiteral("MapNotify window %1").arg(hex(as<xcb_map_notify_event_t>(event).window));
    case XCB_MAP_REQUEST:
        return QStringLiteral("MapRequest window %1").arg(hex(as<xcb_map_request_event_t>(event).window));
    case XCB_REPARENT_NOTIFY: {
        const auto &e = as<xcb_reparent_notify_event_t>(event);
        return QStringLiteral("ReparentNotify window %1 parent %2 at %3,%4")
            .arg(hex(e.window), hex(e.parent))
            .arg(e.x)
            .arg(e.y);
    }
    case XCB_CONFIGURE_NOTIFY: {
        const auto &e = as<xcb_configure_notify_event_t>(event);
        // "above" names the sibling directly beneath this window in the stack; a zero id means
        // that the window is at the bottom.
        return QStringLiteral("ConfigureNotify window %1 at %2,%3 size %4x%5 border %6 above %7%8")
            .arg(hex(e.window))
            .arg(e.x)
            .arg(e.y)
            .arg(e.width)
            .arg(e.height)
            .arg(e.border_width)
            .arg(hex(e.above_sibling))
            .arg(e.override_redirect ? QStringLiteral(" override-redirect") : QString());
    }
    case XCB_CONFIGURE_REQUEST: {
        const auto &e = as<xcb_configure_request_event_t>(event);
        // The mask says which values the client really asked for; the server fills in the rest
        // from the current geometry. Width is bit 4 and height bit 8, so mask 0xc is a request for
        // a new size alone, whatever position is printed.
        return QStringLiteral("ConfigureRequest window %1 at %2,%3 size %4x%5 mask 0x%6")
            .arg(hex(e.window))
            .arg(e.x)
            .arg(e.y)
            .arg(e.width)
            .arg(e.height)
            .arg(e.value_mask, 0, 16);
    }
    case XCB_PROPERTY_NOTIFY: {
        const auto &e = as<xcb_property_notify_event_t>(event);
        return QStringLiteral("PropertyNotify window %1 %2 (%3)")
            .arg(hex(e.window), atomText(e.atom, names),
                e.state == XCB_PROPERTY_DELETE ? QStringLiteral("deleted") : QStringLiteral("new value"));
    }
    case XCB_SELECTION_CLEAR: {
        const auto &e = as<xcb_selection_clear_event_t>(event);
        // The owner here is the window that loses the selection, unlike in the XFixes event in
        // extension(), where it is the new owner.
        return QStringLiteral("SelectionClear %1 owner %2").arg(atomText(e.selection, names), hex(e.owner));
    }
    case XCB_SELECTION_NOTIFY: {
        const auto &e = as<xcb_selection_notify_event_t>(event);
        // A property of "none" means that the selection's owner refused the conversion or that
        // there was no owner.
        return QStringLiteral("SelectionNotify %1 requestor %2 target %3 property %4")
            .arg(
                atomText(e.selection, names), hex(e.requestor), atomText(e.target, names), atomText(e.property, names));
    }
    case XCB_CLIENT_MESSAGE: {
        const auto &e = as<xcb_client_message_event_t>(event);
        QStringList data;
        // Messages in 8-bit or 16-bit format keep the list empty and end in "data ()".
        if (e.format == 32) {
            for (std::uint32_t value : e.data.data32)
                data << QString::number(value);
        }
        // One pass over the text: an atom's name may hold a "%".
        return QStringLiteral("ClientMessage window %1 %2 format %3 data (%4)")
            .arg(hex(e.window), atomText(e.type, names), QString::number(e.format), data.join(QStringLiteral(", ")));
    }
    case XCB_MAPPING_NOTIFY: {
        const auto &e = as<xcb_mapping_notify_event_t>(event);
        // First code and count, not a range: "10+3" stands for keycodes 10, 11 and 12. They have a
        // meaning only when the request concerns the keyboard mapping.
        return QStringLiteral("MappingNotify request %1 keycodes %2+%3")
            .arg(uint(e.request))
            .arg(uint(e.first_keycode))
            .arg(uint(e.count));
    }
    default:
        // The empty text sends describe() on to extension().
        return {};
    }
}

// Many extensions share the one GenericEvent type, so the extension's opcode has to tell them
// apart before event_type means anything. Each path returns text, so describe() does not go on to
// extension() for these events.
QString generic(const xcb_generic_event_t *event, const Names &names)
{
    const auto &e = as<xcb_ge_generic_event_t>(event);
    if (names.xinputOpcode && e.extension == names.xinputOpcode) {
        // Binding the reference reads nothing yet. Its fields are used only in the three cases
        // below, whose events share this layout; the default case stays with the generic header.
        const auto &raw = as<xcb_input_raw_button_press_event_t>(event);
        switch (e.event_type) {
        case XCB_INPUT_RAW_BUTTON_PRESS:
            return QStringLiteral("XI RawButtonPress device %1 button %2").arg(raw.deviceid).arg(raw.detail);
        case XCB_INPUT_RAW_BUTTON_RELEASE:
            return QStringLiteral("XI RawButtonRelease device %1 button %2").arg(raw.deviceid).arg(raw.detail);
        case XCB_INPUT_RAW_MOTION:
            return QStringLiteral("XI RawMotion device %1").arg(raw.deviceid);
        default:
            return QStringLiteral("XI event %1").arg(e.event_type);
        }
    }
    return QStringLiteral("GenericEvent extension %1 type %2").arg(uint(e.extension)).arg(e.event_type);
}

// The server assigns each extension's first event number at run time, so types are compared with
// base plus offset: with a RandR base of 89, type 90 is RandR Notify. The check for a negative
// base matters, because -1 plus the offset 1 would match type 0, which is an X error.
QString extension(const xcb_generic_event_t *event, int type, const Names &names)
{
    if (names.randrBase >= 0 && type == names.randrBase + XCB_RANDR_SCREEN_CHANGE_NOTIFY) {
        const auto &e = as<xcb_randr_screen_change_notify_event_t>(event);
        return QStringLiteral("RandR ScreenChangeNotify root %1 size %2x%3")
            .arg(hex(e.root))
            .arg(e.width)
            .arg(e.height);
    }
    if (names.randrBase >= 0 && type == names.randrBase + XCB_RANDR_NOTIFY)
        return QStringLiteral("RandR Notify subcode %1").arg(uint(as<xcb_randr_notify_event_t>(event).subCode));
    if (names.xfixesBase >= 0 && type == names.xfixesBase + XCB_XFIXES_SELECTION_NOTIFY) {
        const auto &e = as<xcb_xfixes_selection_notify_event_t>(event);
        return QStringLiteral("XFixes SelectionNotify %1 owner %2").arg(atomText(e.selection, names), hex(e.owner));
    }
    // XKB has a single event number for all its events and tells them apart by xkbType. The device
    // id lies at the same place in the three named kinds, while mods and group are read for
    // StateNotify alone.
    if (names.xkbBase >= 0 && type == names.xkbBase) {
        const auto &e = as<xcb_xkb_state_notify_event_t>(event);
        switch (e.xkbType) {
        case XCB_XKB_NEW_KEYBOARD_NOTIFY:
            return QStringLiteral("XKB NewKeyboardNotify device %1").arg(uint(e.deviceID));
        case XCB_XKB_MAP_NOTIFY:
            return QStringLiteral("XKB MapNotify device %1").arg(uint(e.deviceID));
        case XCB_XKB_STATE_NOTIFY:
            return QStringLiteral("XKB StateNotify device %1 mods 0x%2 group %3")
                .arg(uint(e.deviceID))
                .arg(uint(e.mods), 0, 16)
                .arg(uint(e.group));
        default:
            return QStringLiteral("XKB event %1").arg(uint(e.xkbType));
        }
    }
    return {};
}

} // namespace

// The event must not be null. The result is never empty, because the number stands in for a type
// that no step knows.
QString describe(const xcb_generic_event_t *event, const Names &names)
{
    // The top bit only marks a sent event. A response type of 161 is 128 + 33: a ClientMessage,
    // with " (sent)" added at the end.
    const int type = event->response_type & 0x7F;
    QString text = type == XCB_GE_GENERIC ? generic(event, names) : core(event, type, names);
    // Core types stay below 64 and extension events start there, so asking core() first cannot
    // hide an extension's event.
    if (text.isEmpty())
        text = extension(event, type, names);
    if (text.isEmpty())
        text = QStringLiteral("event %1").arg(type);
    // Sent by a client (SendEvent) rather than made by the server.
    if (event->response_type & 0x80)
        text += QStringLiteral(" (sent)");
    return text;
}

} // namespace X11EventText
