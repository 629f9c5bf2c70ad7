#include "Platform/X11/X11HotkeyBackend.h"

#include "Hotkeys/Hotkey.h"
#include "Logging/Log.h"

#include <QMetaObject>
#include <QSocketNotifier>

#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-keysyms.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>
// The XKB protocol header names a member "explicit".
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

template<typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template<typename T>
Reply<T> reply(T *raw)
{
    return Reply<T>(raw, &std::free);
}

constexpr std::uint16_t lockMask = XCB_MOD_MASK_LOCK;
// Only the eight modifier bits take part in matching; above them are pointer buttons and the
// XKB group.
constexpr std::uint16_t modifierBits = 0xFF;

bool sameKeymap(xkb_keymap *a, xkb_keymap *b)
{
    if (!a || !b)
        return false;
    char *textA = xkb_keymap_get_as_string(a, XKB_KEYMAP_FORMAT_TEXT_V1);
    char *textB = xkb_keymap_get_as_string(b, XKB_KEYMAP_FORMAT_TEXT_V1);
    const bool same = textA && textB && std::strcmp(textA, textB) == 0;
    std::free(textA);
    std::free(textB);
    return same;
}

} // namespace

X11HotkeyBackend::ModifierMasks X11HotkeyBackend::modifierMasks(const std::array<std::vector<std::uint32_t>, 8> &rows,
    const std::function<std::vector<std::uint32_t>(std::uint32_t)> &keysyms)
{
    ModifierMasks masks;
    // Rows 3 to 7 are Mod1 to Mod5; Shift, Lock and Control have fixed meanings.
    for (int row = 3; row < 8; ++row) {
        const auto bit = std::uint16_t(1u << row);
        for (std::uint32_t keycode : rows[row]) {
            if (keycode == 0)
                continue;
            for (std::uint32_t sym : keysyms(keycode)) {
                if (sym == XKB_KEY_Alt_L || sym == XKB_KEY_Alt_R)
                    masks.alt |= bit;
                else if (sym == XKB_KEY_Super_L || sym == XKB_KEY_Super_R)
                    masks.super |= bit;
                else if (sym == XKB_KEY_Num_Lock)
                    masks.numLock |= bit;
            }
        }
    }
    if (!masks.alt)
        masks.alt = XCB_MOD_MASK_1;
    if (!masks.numLock)
        masks.numLock = XCB_MOD_MASK_2;
    if (!masks.super)
        masks.super = XCB_MOD_MASK_4;
    return masks;
}

std::uint16_t X11HotkeyBackend::xModifiers(std::uint32_t carbonModifiers, const ModifierMasks &masks)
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
    : QObject(parent)
{
    int screenNumber = 0;
    m_connection = xcb_connect(displayName.isEmpty() ? nullptr : displayName.constData(), &screenNumber);
    if (xcb_connection_has_error(m_connection)) {
        xcb_disconnect(m_connection);
        m_connection = nullptr;
        Log::hotkeys().error(
            QStringLiteral("Global hot keys are unavailable: no connection to the X display %1")
                .arg(QString::fromLocal8Bit(displayName.isEmpty() ? qgetenv("DISPLAY") : displayName)));
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem) {
        disconnect(QStringLiteral("the X server reports no screen"));
        return;
    }
    m_root = screens.data->root;
    if (!setUpKeyboard()) {
        disconnect(QStringLiteral("the X server's keyboard extension is missing"));
        return;
    }
    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &X11HotkeyBackend::processEvents);
    drainLater();
}

X11HotkeyBackend::~X11HotkeyBackend()
{
    if (m_connection) {
        for (auto &[id, grab] : m_grabs)
            ungrab(grab);
        xcb_flush(m_connection);
    }
    disconnect(QString());
}

void X11HotkeyBackend::disconnect(const QString &why)
{
    if (!why.isEmpty())
        Log::hotkeys().error(QStringLiteral("Global hot keys are unavailable: %1").arg(why));
    // Possibly called from the notifier's own signal.
    if (m_notifier) {
        m_notifier->setEnabled(false);
        m_notifier->deleteLater();
    }
    m_notifier = nullptr;
    if (m_state)
        xkb_state_unref(m_state);
    m_state = nullptr;
    m_layout.setKeymap(nullptr);
    if (m_context)
        xkb_context_unref(m_context);
    m_context = nullptr;
    if (m_connection)
        xcb_disconnect(m_connection);
    m_connection = nullptr;
    for (auto &[id, grab] : m_grabs)
        grab.grabbed = false;
}

bool X11HotkeyBackend::setUpKeyboard()
{
    if (!xkb_x11_setup_xkb_extension(m_connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
            XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &m_xkbEventBase, nullptr))
        return false;
    m_deviceId = xkb_x11_get_core_keyboard_device_id(m_connection);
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
    if (auto error = reply(xcb_request_check(m_connection,
            xcb_xkb_select_events_aux_checked(
                m_connection, std::uint16_t(m_deviceId), events, 0, 0, mapParts, mapParts, &details)))) {
        return false;
    }

    // A held chord makes the server send repeated presses; with detectable auto-repeat there are
    // no releases in between, so a press of a key already down is recognised as a repeat.
    auto flags = reply(xcb_xkb_per_client_flags_reply(m_connection,
        xcb_xkb_per_client_flags(m_connection, XCB_XKB_ID_USE_CORE_KBD, XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT,
            XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT, 0, 0, 0),
        nullptr));
    if (!flags || !(flags->value & XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT))
        Log::hotkeys().info(QStringLiteral("Detectable auto-repeat is not available; repeats are told apart by time"));

    refreshKeymap();
    return m_layout.keymap() != nullptr;
}

void X11HotkeyBackend::refreshKeymap()
{
    xkb_keymap *keymap
        = xkb_x11_keymap_new_from_device(m_context, m_connection, m_deviceId, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!keymap) {
        Log::hotkeys().error(
            QStringLiteral("Could not read the keyboard map from the X server; keeping the previous one"));
        return;
    }
    xkb_state *state = xkb_x11_state_new_from_device(keymap, m_connection, m_deviceId);
    // The server announces a "new keyboard" whenever input switches between devices (another
    // keyboard, or synthetic input); the keymap, modifier map included, is then usually the same
    // and the grabs stay as they are.
    const bool same = sameKeymap(m_layout.keymap(), keymap);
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
    // Released with the old keycodes and modifier bits, grabbed again with the new ones.
    for (auto &[id, grab] : m_grabs)
        ungrab(grab);
    m_layout.setKeymap(keymap);
    xkb_keymap_unref(keymap);
    if (m_state)
        xkb_state_unref(m_state);
    m_state = state;
    m_layout.setGroup(m_state ? xkb_state_serialize_layout(m_state, XKB_STATE_LAYOUT_EFFECTIVE) : 0);
    refreshModifierMasks();

    for (auto &[id, grab] : m_grabs) {
        if (const int status = this->grab(grab); status != noError) {
            Log::hotkeys().error(QStringLiteral("The hot key %1 could not be grabbed again after a keyboard change — "
                                                "status %2")
                                     .arg(Hotkey(grab.keyCode, grab.carbonModifiers).displayString())
                                     .arg(status));
        }
    }
    Q_EMIT keyboardChanged();
}

void X11HotkeyBackend::refreshModifierMasks()
{
    auto mapping = reply(xcb_get_modifier_mapping_reply(m_connection, xcb_get_modifier_mapping(m_connection), nullptr));
    std::array<std::vector<std::uint32_t>, 8> rows;
    if (mapping) {
        const xcb_keycode_t *keycodes = xcb_get_modifier_mapping_keycodes(mapping.get());
        const int perModifier = mapping->keycodes_per_modifier;
        for (int row = 0; row < 8; ++row) {
            for (int i = 0; i < perModifier; ++i)
                rows[row].push_back(keycodes[row * perModifier + i]);
        }
    }
    xkb_keymap *keymap = m_layout.keymap();
    m_masks = modifierMasks(rows, [keymap](std::uint32_t keycode) {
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

int X11HotkeyBackend::grab(Grab &grab)
{
    grab.grabbed = false;
    if (!m_connection)
        return unavailable;
    const std::optional<std::uint32_t> keycode = m_layout.xKeycode(grab.keyCode);
    if (!keycode)
        return noSuchKey;
    grab.xKeycode = *keycode;
    grab.xModifiers = xModifiers(grab.carbonModifiers, m_masks);
    // The server accepts a second grab of the same key from the same client and would let one
    // ungrab release both, so our own duplicates are refused here.
    for (const auto &[id, other] : m_grabs) {
        if (&other != &grab && other.grabbed && other.xKeycode == grab.xKeycode && other.xModifiers == grab.xModifiers)
            return alreadyTaken;
    }
    std::vector<std::pair<std::uint16_t, xcb_void_cookie_t>> cookies;
    for (std::uint16_t extra : lockCombinations()) {
        const auto modifiers = std::uint16_t(grab.xModifiers | extra);
        cookies.emplace_back(modifiers,
            xcb_grab_key_checked(m_connection, 1, m_root, modifiers, xcb_keycode_t(grab.xKeycode), XCB_GRAB_MODE_ASYNC,
                XCB_GRAB_MODE_ASYNC));
    }
    int status = noError;
    std::vector<std::uint16_t> done;
    for (const auto &[modifiers, cookie] : cookies) {
        if (auto error = reply(xcb_request_check(m_connection, cookie))) {
            if (status == noError)
                status = error->error_code;
        } else {
            done.push_back(modifiers);
        }
    }
    if (status != noError) {
        // Another client owns one of the combinations: leave nothing half-grabbed behind.
        for (std::uint16_t modifiers : done)
            xcb_ungrab_key(m_connection, xcb_keycode_t(grab.xKeycode), m_root, modifiers);
        xcb_flush(m_connection);
    } else {
        grab.grabbed = true;
    }
    drainLater();
    return status;
}

void X11HotkeyBackend::ungrab(Grab &grab)
{
    if (!grab.grabbed || !m_connection)
        return;
    for (std::uint16_t extra : lockCombinations())
        xcb_ungrab_key(m_connection, xcb_keycode_t(grab.xKeycode), m_root, std::uint16_t(grab.xModifiers | extra));
    xcb_flush(m_connection);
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

void X11HotkeyBackend::unregisterHotkey(HotkeyId id)
{
    const auto it = m_grabs.find(id);
    if (it == m_grabs.end())
        return;
    ungrab(it->second);
    m_held.erase(it->second.xKeycode);
    m_grabs.erase(it);
}

void X11HotkeyBackend::installPressHandler(PressHandler handler)
{
    m_handler = std::move(handler);
}

void X11HotkeyBackend::removePressHandler()
{
    m_handler = nullptr;
}

void X11HotkeyBackend::drainLater()
{
    // Waiting for a reply can pull events off the socket into xcb's queue, where the socket
    // notifier no longer sees them.
    if (m_drainPending)
        return;
    m_drainPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_drainPending = false;
            processEvents();
        },
        Qt::QueuedConnection);
}

void X11HotkeyBackend::processEvents()
{
    bool keymapChanged = false;
    while (m_connection) {
        auto event = reply(xcb_poll_for_event(m_connection));
        if (!event)
            break;
        const std::uint8_t type = event->response_type & 0x7F;
        if (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE) {
            const auto *key = reinterpret_cast<const xcb_key_press_event_t *>(event.get());
            handleKey(type == XCB_KEY_PRESS, key->detail, key->state, key->time);
        } else if (type == XCB_MAPPING_NOTIFY) {
            const auto *mapping = reinterpret_cast<const xcb_mapping_notify_event_t *>(event.get());
            if (mapping->request != XCB_MAPPING_POINTER)
                keymapChanged = true;
        } else if (type == m_xkbEventBase) {
            const std::uint8_t xkbType = event->pad0;
            if (xkbType == XCB_XKB_NEW_KEYBOARD_NOTIFY || xkbType == XCB_XKB_MAP_NOTIFY) {
                keymapChanged = true;
            } else if (xkbType == XCB_XKB_STATE_NOTIFY && m_state) {
                const auto *state = reinterpret_cast<const xcb_xkb_state_notify_event_t *>(event.get());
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
    if (m_connection && xcb_connection_has_error(m_connection)) {
        disconnect(QStringLiteral("the connection to the X server was lost"));
        return;
    }
    // One refresh for a burst of notifications (setxkbmap sends several).
    if (keymapChanged && m_connection)
        refreshKeymap();
}

void X11HotkeyBackend::handleKey(bool press, std::uint32_t keycode, std::uint16_t state, std::uint32_t time)
{
    if (!press) {
        m_held.erase(keycode);
        m_lastReleaseKeycode = keycode;
        m_lastReleaseTime = time;
        return;
    }
    const auto modifiers = std::uint16_t(state & modifierBits & ~(lockMask | m_masks.numLock));
    for (const auto &[id, grab] : m_grabs) {
        if (!grab.grabbed || grab.xKeycode != keycode || grab.xModifiers != modifiers)
            continue;
        const bool repeat
            = !m_held.insert(keycode).second || (keycode == m_lastReleaseKeycode && time == m_lastReleaseTime);
        if (!repeat && m_handler)
            m_handler(id);
        return;
    }
}
