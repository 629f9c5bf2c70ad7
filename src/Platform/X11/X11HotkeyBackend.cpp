#include "Platform/X11/X11HotkeyBackend.h"

#include "Hotkeys/Hotkey.h"
#include "Logging/Log.h"
#include "Platform/X11/X11Connection.h"
#include "Platform/X11/X11KeymapComparison.h"
#include "Platform/X11/X11Reply.h"

#include <QMetaObject>

#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>
// The XKB protocol header names a member "explicit".
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <memory>

namespace {

constexpr std::uint16_t lockMask = XCB_MOD_MASK_LOCK;
// Only the eight modifier bits take part in matching; above them are pointer buttons and the
// XKB group.
constexpr std::uint16_t modifierBits = 0xFF;

} // namespace

std::uint16_t X11HotkeyBackend::xModifiers(std::uint32_t carbonModifiers, const X11ModifierMasks &masks)
{
    std::uint16_t x = 0;
    if (carbonModifiers & Hotkey::shiftMask)
        x |= XCB_MOD_MASK_SHIFT;
    if (carbonModifiers & Hotkey::controlMask)
        x |= XCB_MOD_MASK_CONTROL;
    if (carbonModifiers & Hotkey::optionMask)
        x |= masks.alt;
    if (carbonModifiers & Hotkey::commandMask)
        x |= masks.super;
    return x;
}

X11HotkeyBackend::X11HotkeyBackend(const QByteArray &displayName, QObject *parent)
    : GlobalHotkeyBackend(parent)
{
    auto x = std::make_unique<X11Connection>(displayName, X11Connection::Follow::Nothing, QStringLiteral("hotkeys"));
    if (!x->isConnected()) {
        Log::hotkeys().error(
            QStringLiteral("Global hot keys are unavailable: no connection to the X display %1")
                .arg(QString::fromLocal8Bit(displayName.isEmpty() ? qgetenv("DISPLAY") : displayName)));
        return;
    }
    // Passive grabs deliver their keys whatever the root's event mask is, so the connection
    // follows nothing of the desktop.
    m_x = std::move(x);
    if (!setUpKeyboard()) {
        Log::hotkeys().error(
            QStringLiteral("Global hot keys are unavailable: the X server's keyboard extension is missing"));
        releaseKeyboard();
        m_x.reset();
        return;
    }
    connect(m_x.get(), &X11Connection::eventArrived, this, &X11HotkeyBackend::handleEvent);
    m_x->flush();
    // Replies waited for while setting up may have pulled events into xcb's queue.
    m_x->dispatchSoon();
}

X11HotkeyBackend::~X11HotkeyBackend()
{
    if (isConnected()) {
        for (auto &[id, grab] : m_grabs)
            ungrab(grab);
        m_x->flush();
    }
    m_x.reset();
    releaseKeyboard();
}

bool X11HotkeyBackend::isConnected() const
{
    return m_x && m_x->isConnected();
}

void X11HotkeyBackend::releaseKeyboard()
{
    if (m_state)
        xkb_state_unref(m_state);
    m_state = nullptr;
    m_layout.setKeymap(nullptr);
    if (m_context)
        xkb_context_unref(m_context);
    m_context = nullptr;
}

bool X11HotkeyBackend::setUpKeyboard()
{
    xcb_connection_t *c = m_x->xcb();
    if (!xkb_x11_setup_xkb_extension(c, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
            XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &m_xkbEventBase, nullptr))
        return false;
    m_deviceId = xkb_x11_get_core_keyboard_device_id(c);
    if (m_deviceId < 0)
        return false;
    m_context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (!m_context)
        return false;

    // Keymap replacements, keymap changes and group switches.
    constexpr std::uint16_t events
        = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY | XCB_XKB_EVENT_TYPE_STATE_NOTIFY;
    constexpr std::uint16_t mapParts = XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS
        | XCB_XKB_MAP_PART_MODIFIER_MAP | XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS | XCB_XKB_MAP_PART_KEY_ACTIONS
        | XCB_XKB_MAP_PART_VIRTUAL_MODS | XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP;
    // Only group changes matter here (the glyphs follow the active layout); every modifier
    // press would otherwise wake us up as well.
    constexpr std::uint16_t stateParts
        = XCB_XKB_STATE_PART_GROUP_BASE | XCB_XKB_STATE_PART_GROUP_LATCH | XCB_XKB_STATE_PART_GROUP_LOCK;
    xcb_xkb_select_events_details_t details{};
    details.affectNewKeyboard = XCB_XKB_NKN_DETAIL_KEYCODES;
    details.newKeyboardDetails = XCB_XKB_NKN_DETAIL_KEYCODES;
    details.affectState = stateParts;
    details.stateDetails = stateParts;
    if (X11Reply<xcb_generic_error_t> error{xcb_request_check(c,
            xcb_xkb_select_events_aux_checked(
                c, std::uint16_t(m_deviceId), events, 0, 0, mapParts, mapParts, &details))})
        return false;

    // A held chord makes the server send repeated presses; with detectable auto-repeat there are
    // no releases in between, so a press of a key already down is recognised as a repeat.
    const auto flags = takeReply<xcb_xkb_per_client_flags_reply_t>(c, xcb_xkb_per_client_flags_reply,
        xcb_xkb_per_client_flags(c, XCB_XKB_ID_USE_CORE_KBD, XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT,
            XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT, 0, 0, 0));
    if (!flags || !(flags->value & XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT))
        Log::hotkeys().info(QStringLiteral("Detectable auto-repeat is not available; repeats are told apart by time"));

    refreshKeymap();
    return m_layout.keymap() != nullptr;
}

void X11HotkeyBackend::refreshKeymap()
{
    xkb_keymap *keymap = xkb_x11_keymap_new_from_device(m_context, m_x->xcb(), m_deviceId, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!keymap) {
        Log::hotkeys().error(
            QStringLiteral("Could not read the keyboard map from the X server; keeping the previous one"));
        return;
    }
    xkb_state *state = xkb_x11_state_new_from_device(keymap, m_x->xcb(), m_deviceId);
    // The keymap's requests may have pulled events into xcb's queue.
    m_x->dispatchSoon();
    // The server announces a "new keyboard" whenever input switches between devices (another
    // keyboard, or synthetic input); the keymap, modifier map included, is then usually the same
    // and the grabs stay as they are. That check runs as the user presses the key that caused the
    // switch, so it must cost next to nothing. The modifier map is read apart from the keymap: a
    // change there alone moves the grabs too.
    const bool same = X11KeymapComparison::same(m_layout.keymap(), keymap) && readModifierMasks(keymap) == m_masks;
    if (same) {
        xkb_keymap_unref(keymap);
        if (!state)
            return;
        if (m_state)
            xkb_state_unref(m_state);
        m_state = state;
        const std::uint32_t group = xkb_state_serialize_layout(m_state, XKB_STATE_LAYOUT_EFFECTIVE);
        if (group != m_layout.group()) {
            m_layout.setGroup(group);
            Q_EMIT keyboardChanged();
        }
        return;
    }
    std::set<ServerGrab> before;
    for (const auto &[id, grab] : m_grabs)
        before.merge(serverGrabs(grab));
    m_layout.setKeymap(keymap);
    xkb_keymap_unref(keymap);
    if (m_state)
        xkb_state_unref(m_state);
    m_state = state;
    m_layout.setGroup(m_state ? xkb_state_serialize_layout(m_state, XKB_STATE_LAYOUT_EFFECTIVE) : 0);
    refreshModifierMasks();
    regrabAll(before);
    Q_EMIT keyboardChanged();
}

void X11HotkeyBackend::regrabAll(const std::set<ServerGrab> &before)
{
    // The new grabs are made before the old ones go, and a grab that stays the same is never let go
    // at all. Between an ungrab and the grab after it, a chord typed meanwhile would go to the
    // focused window instead, and every layout switch, or a first key typed on another keyboard,
    // brings such a keymap change.
    for (auto &[id, grab] : m_grabs)
        grab.grabbed = false;
    std::set<ServerGrab> after;
    for (auto &[id, grab] : m_grabs) {
        if (const int status = this->grab(grab, before); status != noError) {
            Log::hotkeys().error(QStringLiteral("The hot key %1 could not be grabbed again after a keyboard change — "
                                                "status %2")
                                     .arg(Hotkey(grab.keyCode, grab.carbonModifiers).displayString(&m_layout))
                                     .arg(status));
            continue;
        }
        after.merge(serverGrabs(grab));
    }
    for (const auto &[keycode, modifiers] : before) {
        if (!after.contains({keycode, modifiers}))
            xcb_ungrab_key(m_x->xcb(), xcb_keycode_t(keycode), m_x->root(), modifiers);
    }
    m_x->flush();
}

std::set<X11HotkeyBackend::ServerGrab> X11HotkeyBackend::serverGrabs(const Grab &grab) const
{
    std::set<ServerGrab> grabs;
    if (grab.grabbed) {
        for (std::uint16_t extra : lockCombinations())
            grabs.emplace(grab.xKeycode, std::uint16_t(grab.xModifiers | extra));
    }
    return grabs;
}

void X11HotkeyBackend::refreshModifierMasks()
{
    m_masks = readModifierMasks(m_layout.keymap());
}

X11ModifierMasks X11HotkeyBackend::readModifierMasks(xkb_keymap *keymap) const
{
    return X11ModifierMasks::read(m_x->xcb(), [keymap](std::uint32_t keycode) {
        std::vector<std::uint32_t> syms;
        const xkb_layout_index_t groups = xkb_keymap_num_layouts_for_key(keymap, keycode);
        for (xkb_layout_index_t group = 0; group < groups; ++group) {
            const xkb_level_index_t levels = xkb_keymap_num_levels_for_key(keymap, keycode, group);
            for (xkb_level_index_t level = 0; level < levels; ++level) {
                const xkb_keysym_t *list = nullptr;
                const int count = xkb_keymap_key_get_syms_by_level(keymap, keycode, group, level, &list);
                syms.insert(syms.end(), list, list + std::max(count, 0));
            }
        }
        return syms;
    });
}

std::vector<std::uint16_t> X11HotkeyBackend::lockCombinations() const
{
    std::vector<std::uint16_t> combinations;
    for (std::uint16_t extra :
        {std::uint16_t(0), lockMask, m_masks.numLock, std::uint16_t(lockMask | m_masks.numLock)}) {
        if (std::find(combinations.begin(), combinations.end(), extra) == combinations.end())
            combinations.push_back(extra);
    }
    return combinations;
}

int X11HotkeyBackend::grab(Grab &grab, const std::set<ServerGrab> &held)
{
    grab.grabbed = false;
    if (!isConnected())
        return unavailable;
    const std::optional<std::uint32_t> keycode = m_layout.xKeycode(grab.keyCode);
    if (!keycode)
        return noSuchKey;
    grab.xKeycode = *keycode;
    grab.xModifiers = xModifiers(grab.carbonModifiers, m_masks);
    xcb_connection_t *c = m_x->xcb();
    // The server accepts a second grab of the same key from the same client and would let one
    // ungrab release both, so our own duplicates are refused here.
    for (const auto &[id, other] : m_grabs) {
        if (&other != &grab && other.grabbed && other.xKeycode == grab.xKeycode && other.xModifiers == grab.xModifiers)
            return alreadyTaken;
    }
    std::vector<std::pair<std::uint16_t, xcb_void_cookie_t>> cookies;
    for (std::uint16_t extra : lockCombinations()) {
        const auto modifiers = std::uint16_t(grab.xModifiers | extra);
        if (held.contains({grab.xKeycode, modifiers}))
            continue;
        cookies.emplace_back(modifiers,
            xcb_grab_key_checked(
                c, 1, m_x->root(), modifiers, xcb_keycode_t(grab.xKeycode), XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    }
    int status = noError;
    std::vector<std::uint16_t> done;
    for (const auto &[modifiers, cookie] : cookies) {
        if (X11Reply<xcb_generic_error_t> error{xcb_request_check(c, cookie)}) {
            if (status == noError)
                status = error->error_code;
        } else {
            done.push_back(modifiers);
        }
    }
    if (status != noError) {
        // Another client owns one of the combinations: leave nothing half-grabbed behind.
        for (std::uint16_t modifiers : done)
            xcb_ungrab_key(c, xcb_keycode_t(grab.xKeycode), m_x->root(), modifiers);
        m_x->flush();
    } else {
        grab.grabbed = true;
    }
    m_x->dispatchSoon();
    return status;
}

void X11HotkeyBackend::ungrab(Grab &grab)
{
    if (!grab.grabbed || !isConnected())
        return;
    for (std::uint16_t extra : lockCombinations())
        xcb_ungrab_key(m_x->xcb(), xcb_keycode_t(grab.xKeycode), m_x->root(), std::uint16_t(grab.xModifiers | extra));
    m_x->flush();
    grab.grabbed = false;
}

int X11HotkeyBackend::registerHotkey(HotkeyId id, std::uint32_t keyCode, std::uint32_t carbonModifiers)
{
    if (auto existing = m_grabs.find(id); existing != m_grabs.end()) {
        ungrab(existing->second);
        m_grabs.erase(existing);
    }
    Grab entry{keyCode, carbonModifiers};
    const int status = grab(entry);
    if (status == noError)
        m_grabs.emplace(id, entry);
    return status;
}

bool X11HotkeyBackend::isHeldElsewhere(std::uint32_t keyCode, std::uint32_t carbonModifiers)
{
    if (!isConnected())
        return false;
    const std::optional<std::uint32_t> keycode = m_layout.xKeycode(keyCode);
    if (!keycode)
        return false;
    const std::uint16_t modifiers = xModifiers(carbonModifiers, m_masks);
    // Asking for a grab this connection holds would succeed, and letting it go would drop ours.
    for (const auto &[id, grab] : m_grabs) {
        if (grab.grabbed && grab.xKeycode == *keycode && grab.xModifiers == modifiers)
            return false;
    }
    Grab probe{keyCode, carbonModifiers};
    const int status = grab(probe);
    if (status == noError)
        ungrab(probe);
    return status == alreadyTaken;
}

void X11HotkeyBackend::unregisterHotkey(HotkeyId id)
{
    const auto it = m_grabs.find(id);
    if (it == m_grabs.end())
        return;
    ungrab(it->second);
    m_held.erase(it->second.xKeycode);
    m_grabs.erase(it);
}

void X11HotkeyBackend::processEvents()
{
    if (m_x)
        m_x->dispatch();
}

void X11HotkeyBackend::handleEvent(const xcb_generic_event_t *event)
{
    const std::uint8_t type = event->response_type & 0x7F;
    if (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE) {
        const auto *key = reinterpret_cast<const xcb_key_press_event_t *>(event);
        handleKey(type == XCB_KEY_PRESS, key->detail, key->state, key->time);
    } else if (type == XCB_MAPPING_NOTIFY) {
        const auto *mapping = reinterpret_cast<const xcb_mapping_notify_event_t *>(event);
        if (mapping->request != XCB_MAPPING_POINTER)
            refreshKeymapSoon();
    } else if (type == m_xkbEventBase) {
        const std::uint8_t xkbType = event->pad0;
        if (xkbType == XCB_XKB_NEW_KEYBOARD_NOTIFY || xkbType == XCB_XKB_MAP_NOTIFY) {
            refreshKeymapSoon();
        } else if (xkbType == XCB_XKB_STATE_NOTIFY && m_state) {
            const auto *state = reinterpret_cast<const xcb_xkb_state_notify_event_t *>(event);
            xkb_state_update_mask(m_state, state->baseMods, state->latchedMods, state->lockedMods,
                xkb_layout_index_t(state->baseGroup), xkb_layout_index_t(state->latchedGroup), state->lockedGroup);
            const std::uint32_t group = xkb_state_serialize_layout(m_state, XKB_STATE_LAYOUT_EFFECTIVE);
            if (group != m_layout.group()) {
                m_layout.setGroup(group);
                Q_EMIT keyboardChanged();
            }
        }
    }
}

void X11HotkeyBackend::refreshKeymapSoon()
{
    // One refresh for a burst of notifications (setxkbmap sends several), once the events in
    // front of it are handled.
    m_refreshKeymapSoon.request();
}

void X11HotkeyBackend::handleKey(bool press, std::uint32_t keycode, std::uint16_t state, std::uint32_t time)
{
    if (!press) {
        m_held.erase(keycode);
        m_lastReleaseKeycode = keycode;
        m_lastReleaseTime = time;
        // Only a grabbed key's release reaches this connection, and it is the last event of its
        // chord: from here on nothing more of that chord can act.
        Log::hotkeys().debug([&] { return QStringLiteral("Hot key released (key code %1)").arg(keycode); });
        return;
    }
    const auto modifiers = std::uint16_t(state & modifierBits & ~(lockMask | m_masks.numLock));
    for (const auto &[id, grab] : m_grabs) {
        if (!grab.grabbed || grab.xKeycode != keycode || grab.xModifiers != modifiers)
            continue;
        const bool repeat
            = !m_held.insert(keycode).second || (keycode == m_lastReleaseKeycode && time == m_lastReleaseTime);
        if (repeat)
            Log::hotkeys().debug([&] { return QStringLiteral("Hot key repeat ignored (key code %1)").arg(keycode); });
        else
            Q_EMIT pressed(id);
        return;
    }
}
