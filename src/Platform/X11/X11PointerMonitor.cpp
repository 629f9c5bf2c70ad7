/*
 * Turns the server's raw input events into signals for buttons, motion, modifier changes and
 * Escape. start() opens a connection, and setUp() checks the extensions, reads the mappings and
 * selects events. From then on handle() takes the events one by one, and reportMotion() sends one
 * position once a batch is handled. m_buttons steers the selection: while it is not zero, motion
 * and key presses are asked for too. Requests that wait for a reply can leave events in xcb's
 * queue, which is why dispatchSoon() follows them in several places.
 */
#include "Platform/X11/X11PointerMonitor.h"

#include "Logging/Log.h"
#include "Platform/X11/X11ModifierMasks.h"
#include "Platform/X11/X11Reply.h"

#include <xcb/xcb.h>
#include <xcb/xinput.h>
// The XKB protocol header names a member "explicit".
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <utility>
#include <vector>

namespace {

// Before 2.1 the server hides raw events from a client while another one holds a grab, and a
// window manager holds one for the whole of a window move.
constexpr std::uint16_t xinputMajor = 2;
constexpr std::uint16_t xinputMinor = 2;

constexpr std::uint16_t buttonMaskShift = 8; // Button1Mask is 1 << 8 in the core state
constexpr xcb_keysym_t escapeKeysym = 0xff1b;

// The select request expects the mask words directly behind the header, so both lie in one struct
// and the address of head is passed for the pair.
struct RawMask
{
    xcb_input_event_mask_t head;
    std::uint32_t bits;
};

} // namespace

// The masks for Alt and Super depend on the keymap and come from readKeyboardMapping(); 0 means
// that no modifier stands for the key. With altMask 0x8, a state of 0x9 gives shiftFlag and
// optionFlag.
std::uint64_t X11PointerMonitor::modifierFlags(std::uint16_t xState, std::uint16_t altMask, std::uint16_t superMask)
{
    std::uint64_t flags = 0;
    if (xState & XCB_MOD_MASK_SHIFT)
        flags |= shiftFlag;
    if (xState & XCB_MOD_MASK_CONTROL)
        flags |= controlFlag;
    if (altMask && (xState & altMask))
        flags |= optionFlag;
    if (superMask && (xState & superMask))
        flags |= commandFlag;
    // Lock and NumLock have no flag; nothing stands for the function key.
    return flags;
}

// With the map {3, 2, 1}, physical button 1 gives 3, and physical button 9 lies outside it and
// stays 9. An empty map therefore leaves every button as it is.
int X11PointerMonitor::logicalButton(std::uint32_t physical, const std::vector<std::uint8_t> &map)
{
    if (physical >= 1 && physical <= map.size())
        return map[physical - 1];
    return int(physical);
}

X11PointerMonitor::X11PointerMonitor(const QByteArray &displayName, QObject *parent)
    : PointerMonitor(parent)
    , m_displayName(displayName)
{ }

X11PointerMonitor::~X11PointerMonitor()
{
    // Deleted here rather than left to the QObject base, which would delete its children only
    // after the members of this class are gone.
    delete m_x.data();
}

bool X11PointerMonitor::start()
{
    if (m_x)
        return true;
    auto *x = new X11Connection(m_displayName, X11Connection::Follow::Nothing, QStringLiteral("pointer"), this);
    if (!x->isConnected()) {
        delete x;
        Log::drag().error(
            QStringLiteral("The pointer cannot be observed: no connection to the X display %1")
                .arg(QString::fromLocal8Bit(m_displayName.isEmpty() ? qgetenv("DISPLAY") : m_displayName)));
        return false;
    }
    // Set before setUp(), which works through m_x. On failure the connection can be deleted at
    // once, as none of its signals have been connected yet.
    m_x = x;
    if (const QString why = setUp(); !why.isEmpty()) {
        m_x = nullptr;
        delete x;
        Log::drag().error(QStringLiteral("The pointer cannot be observed: %1").arg(why));
        return false;
    }
    // Connected only after setUp() succeeded, so no event is handled with mappings or opcodes that
    // have not been read.
    connect(x, &X11Connection::eventArrived, this, &X11PointerMonitor::handle);
    connect(x, &X11Connection::eventsHandled, this, &X11PointerMonitor::reportMotion);
    connect(x, &X11Connection::broken, this,
        [this] { disconnect(QStringLiteral("the connection to the X server was lost")); });
    // Replies waited for while setting up may have pulled events into xcb's queue.
    x->dispatchSoon();
    return true;
}

void X11PointerMonitor::stop()
{
    // An empty reason marks a wanted stop, for which disconnect() logs nothing.
    disconnect(QString());
}

// Returns at the first step that fails; start() then drops the connection, and whatever was
// already selected goes with it.
QString X11PointerMonitor::setUp()
{
    xcb_connection_t *c = m_x->xcb();
    const xcb_query_extension_reply_t *xinput = xcb_get_extension_data(c, &xcb_input_id);
    if (!xinput || !xinput->present)
        return QStringLiteral("the X server has no input extension");
    m_xinputOpcode = xinput->major_opcode;
    // XInput 2 wants a client to announce its version before its other requests, and the server
    // answers with the version it will use, which can be lower than the one asked for.
    auto version = takeReply<xcb_input_xi_query_version_reply_t>(
        c, xcb_input_xi_query_version_reply, xcb_input_xi_query_version(c, xinputMajor, xinputMinor));
    if (!version || version->major_version < xinputMajor
        || (version->major_version == xinputMajor && version->minor_version < xinputMinor))
        return QStringLiteral("the X server's input extension is older than 2.2");

    const xcb_query_extension_reply_t *xkb = xcb_get_extension_data(c, &xcb_xkb_id);
    auto xkbVersion = xkb && xkb->present
        ? takeReply<xcb_xkb_use_extension_reply_t>(
            c, xcb_xkb_use_extension_reply, xcb_xkb_use_extension(c, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION))
        : nullptr;
    if (!xkbVersion || !xkbVersion->supported)
        return QStringLiteral("the X server has no keyboard extension");
    // All XKB events share this one event code; handle() tells them apart by their second byte.
    m_xkbEventBase = xkb->first_event;
    // Only the modifier state: group changes and the like would wake us for nothing.
    constexpr std::uint16_t stateParts = XCB_XKB_STATE_PART_MODIFIER_STATE;
    constexpr std::uint16_t mapParts = XCB_XKB_MAP_PART_MODIFIER_MAP | XCB_XKB_MAP_PART_KEY_SYMS;
    xcb_xkb_select_events_details_t details{};
    // affectState names the bits to change and stateDetails their new values, so the same mask in
    // both switches exactly those on. The two mapParts arguments below work the same way.
    details.affectState = stateParts;
    details.stateDetails = stateParts;
    if (X11Reply<xcb_generic_error_t> error{xcb_request_check(c,
            xcb_xkb_select_events_aux_checked(c, XCB_XKB_ID_USE_CORE_KBD,
                XCB_XKB_EVENT_TYPE_STATE_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY, 0, 0, mapParts, mapParts, &details))})
        return QStringLiteral("the keyboard's state cannot be followed");

    // The keyboard mapping has to be read before queryPointer(), which needs the Alt and Super
    // masks to translate the modifiers.
    readPointerMapping();
    readKeyboardMapping();
    const State now = queryPointer();
    // The monitor starts from what is held now, without a signal for it. A button already down
    // makes the selection below include motion and keys at once.
    m_modifiers = now.modifierFlags;
    m_buttons = now.buttons;
    m_motionSelected = false;
    m_keysSelected = false;
    if (!selectRawEvents(m_motionWanted || m_buttons != 0, m_buttons != 0))
        return QStringLiteral("the pointer's raw events cannot be selected");
    return {};
}

// Serves both stop() and a lost connection, and does no harm when called again. m_motionWanted is
// kept, so that a later start() selects motion again.
void X11PointerMonitor::disconnect(const QString &why)
{
    if (!why.isEmpty())
        Log::drag().error(QStringLiteral("The pointer cannot be observed: %1").arg(why));
    if (X11Connection *x = m_x.data()) {
        QObject::disconnect(x, nullptr, this, nullptr);
        m_x = nullptr;
        // Possibly called from the connection's own event handling: it goes once that is over,
        // and nothing of it reaches this monitor any more.
        x->deleteLater();
    }
    m_motionSelected = false;
    m_keysSelected = false;
    m_moved = false;
    m_buttons = 0;
}

// Each request replaces the whole mask for the device, so the button bits are sent every time. The
// two flags change only on success; after a failure they still describe the old selection, and the
// next update tries again.
bool X11PointerMonitor::selectRawEvents(bool motion, bool keys)
{
    RawMask mask{};
    // Raw events only reach the root window, and only those of master devices are wanted: a
    // slave's events would arrive twice.
    mask.head.deviceid = XCB_INPUT_DEVICE_ALL_MASTER;
    mask.head.mask_len = 1;
    mask.bits = XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE;
    if (motion)
        mask.bits |= XCB_INPUT_XI_EVENT_MASK_RAW_MOTION;
    // Keys only while a button is down, for the Escape that cancels a window move; no other
    // key is looked at.
    if (keys)
        mask.bits |= XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS;
    xcb_connection_t *c = m_x->xcb();
    X11Reply<xcb_generic_error_t> error{
        xcb_request_check(c, xcb_input_xi_select_events_checked(c, m_x->root(), 1, &mask.head))};
    if (error)
        return false;
    m_motionSelected = motion;
    m_keysSelected = keys;
    return true;
}

void X11PointerMonitor::updateMotionSelection()
{
    if (!m_x)
        return;
    const bool wanted = m_motionWanted || m_buttons != 0;
    const bool keys = m_buttons != 0;
    // The request costs a round trip, so it is sent only on a change. The first button down
    // switches keys on and the last one up switches them off; a second button in between changes
    // nothing.
    if (wanted == m_motionSelected && keys == m_keysSelected)
        return;
    if (!selectRawEvents(wanted, keys))
        Log::drag().error(QStringLiteral("The pointer's motion cannot be selected"));
    // The check above waited for a reply, which may have queued events.
    m_x->dispatchSoon();
}

void X11PointerMonitor::setMotionWanted(bool wanted)
{
    // Stored first, so that a wish made before start() is not lost: without a connection the
    // update returns, and setUp() reads the flag later.
    m_motionWanted = wanted;
    updateMotionSelection();
}

void X11PointerMonitor::readPointerMapping()
{
    xcb_connection_t *c = m_x->xcb();
    auto mapping
        = takeReply<xcb_get_pointer_mapping_reply_t>(c, xcb_get_pointer_mapping_reply, xcb_get_pointer_mapping(c));
    // Cleared before the reply is checked, so a failed read leaves an empty map, with which
    // logicalButton() returns physical numbers unchanged.
    m_pointerMap.clear();
    if (!mapping)
        return;
    const std::uint8_t *map = xcb_get_pointer_mapping_map(mapping.get());
    m_pointerMap.assign(map, map + xcb_get_pointer_mapping_map_length(mapping.get()));
}

void X11PointerMonitor::readKeyboardMapping()
{
    xcb_connection_t *c = m_x->xcb();
    const xcb_setup_t *setup = xcb_get_setup(c);
    const xcb_keycode_t first = setup->min_keycode;
    // Both ends count: keycodes 8 to 255 make 248.
    const int count = setup->max_keycode - setup->min_keycode + 1;
    auto keyboard = takeReply<xcb_get_keyboard_mapping_reply_t>(
        c, xcb_get_keyboard_mapping_reply, xcb_get_keyboard_mapping(c, first, count));
    const int perKey = keyboard ? keyboard->keysyms_per_keycode : 0;
    const xcb_keysym_t *all = keyboard ? xcb_get_keyboard_mapping_keysyms(keyboard.get()) : nullptr;
    const auto keysyms = [&](std::uint32_t keycode) {
        std::vector<std::uint32_t> syms;
        if (all && keycode >= first && keycode < std::uint32_t(first + count)) {
            // The keysyms lie in one flat array with perKey entries for each keycode. With first 8
            // and perKey 7, the row of keycode 10 starts at index 14.
            const xcb_keysym_t *row = all + std::size_t(keycode - first) * perKey;
            syms.assign(row, row + perKey);
        }
        return syms;
    };
    const X11ModifierMasks masks = X11ModifierMasks::read(c, keysyms);
    m_altMask = masks.alt;
    m_superMask = masks.super;
    // Several keys may type Escape, and it may stand at any position in a key's row, so every row
    // is searched in full. Without a reply the rows are empty and no key counts as Escape.
    m_escapeKeycodes.clear();
    for (int i = 0; i < count; ++i) {
        for (std::uint32_t sym : keysyms(std::uint32_t(first + i))) {
            if (sym == escapeKeysym)
                m_escapeKeycodes.insert(std::uint32_t(first + i));
        }
    }
}

// Gives a default State when there is no connection or no reply. It does not call dispatchSoon()
// itself; that is left to the callers.
PointerMonitor::State X11PointerMonitor::queryPointer() const
{
    State state;
    if (!m_x)
        return state;
    xcb_connection_t *c = m_x->xcb();
    auto pointer = takeReply<xcb_query_pointer_reply_t>(c, xcb_query_pointer_reply, xcb_query_pointer(c, m_x->root()));
    if (!pointer)
        return state;
    state.position = QPointF(pointer->root_x, pointer->root_y);
    // Bit 0 is button 1, as in m_buttons: a mask of 0x500 shifted by 8 gives 5, buttons 1 and 3.
    // The core state has room for five buttons, so higher ones do not show up here.
    state.buttons = (pointer->mask >> buttonMaskShift) & 0x1F;
    state.modifierFlags = modifierFlags(pointer->mask, m_altMask, m_superMask);
    return state;
}

PointerMonitor::State X11PointerMonitor::state() const
{
    const State state = queryPointer();
    // Waiting for the reply can pull events off the socket into xcb's queue.
    if (m_x)
        m_x->dispatchSoon();
    return state;
}

void X11PointerMonitor::handle(const xcb_generic_event_t *event)
{
    const std::uint8_t type = event->response_type & 0x7F;
    if (type == XCB_GE_GENERIC) {
        // The raw button layout serves for reading all the raw events here: extension and
        // event_type sit at the same place in each, and detail does so in key presses too.
        const auto *raw = reinterpret_cast<const xcb_input_raw_button_press_event_t *>(event);
        // Other extensions use generic events as well, and event_type has its meaning only
        // together with the right opcode.
        if (raw->extension != m_xinputOpcode)
            return;
        if (raw->event_type == XCB_INPUT_RAW_MOTION) {
            // Only marked here; reportMotion() reads the position once the batch is done, which
            // saves a round trip for each motion event.
            m_moved = true;
            return;
        }
        if (raw->event_type == XCB_INPUT_RAW_KEY_PRESS) {
            // A key press may still be queued when the last button has gone up, so the buttons are
            // checked again here.
            if (m_buttons != 0 && m_escapeKeycodes.contains(raw->detail))
                Q_EMIT escapePressed();
            return;
        }
        if (raw->event_type != XCB_INPUT_RAW_BUTTON_PRESS && raw->event_type != XCB_INPUT_RAW_BUTTON_RELEASE)
            return;
        const int button = logicalButton(raw->detail, m_pointerMap);
        // A button mapped to 0 is switched off.
        if (button < 1 || button > 32)
            return;
        const bool press = raw->event_type == XCB_INPUT_RAW_BUTTON_PRESS;
        // The range check above keeps the shift inside 32 bits: button 1 is bit 0 and button 32 is
        // bit 31.
        const std::uint32_t bit = 1u << (button - 1);
        m_buttons = press ? (m_buttons | bit) : (m_buttons & ~bit);
        // Motion up to the button is reported before it, at the position read now.
        const QPointF position = queryPointer().position;
        // The button's signal carries the position just read, so the mark is cleared and
        // reportMotion() does not report the same motion again after it.
        m_moved = false;
        // Must come after m_buttons has changed, as the selection is worked out from it.
        updateMotionSelection();
        if (press)
            Q_EMIT buttonPressed(button, position);
        else
            Q_EMIT buttonReleased(button, position);
    } else if (type == XCB_MAPPING_NOTIFY) {
        // Only the pointer mapping is taken from this core event; changes of the keymap are
        // followed through the XKB map notification below.
        const auto *mapping = reinterpret_cast<const xcb_mapping_notify_event_t *>(event);
        if (mapping->request == XCB_MAPPING_POINTER)
            readPointerMapping();
    } else if (type == m_xkbEventBase) {
        // In XKB events the byte that the generic struct calls pad0 holds the kind of event.
        const std::uint8_t xkbType = event->pad0;
        if (xkbType == XCB_XKB_MAP_NOTIFY) {
            readKeyboardMapping();
        } else if (xkbType == XCB_XKB_STATE_NOTIFY) {
            const auto *state = reinterpret_cast<const xcb_xkb_state_notify_event_t *>(event);
            const std::uint64_t flags = modifierFlags(state->mods, m_altMask, m_superMask);
            // Different X states can give the same flags, as when Caps Lock is toggled, and such a
            // change is not signalled.
            if (flags != m_modifiers) {
                m_modifiers = flags;
                Q_EMIT modifiersChanged(flags);
            }
        }
    }
}

void X11PointerMonitor::reportMotion()
{
    // One position for a burst of motion.
    const bool moved = std::exchange(m_moved, false);
    // The mark is already cleared at this point, so motion that arrived before it was deselected
    // is dropped and not reported later.
    if (!moved || !m_x || !m_motionSelected)
        return;
    const QPointF position = queryPointer().position;
    // Done before the signal, because a receiver may call stop(), which sets m_x to null.
    m_x->dispatchSoon();
    Q_EMIT pointerMoved(position);
}
