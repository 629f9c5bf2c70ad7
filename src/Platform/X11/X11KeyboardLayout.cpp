/*
 * Translates between stored key numbers, X keycodes and the text shown for a key, all from one
 * xkbcommon keymap. setKeymap resolves the fixed key names once and fills a map for each
 * direction; xKeycode and macKeyCode only look into those maps, while keyText and keyName ask the
 * keymap for symbols in the current group. The object holds its own reference on the keymap, and
 * keymap and maps are replaced together, so a keycode found in the maps belongs to the keymap that
 * is then asked about it.
 */
#include "Platform/X11/X11KeyboardLayout.h"

#include "Platform/X11/X11KeyboardKeyNames.h"

#include <xkbcommon/xkbcommon.h>

X11KeyboardLayout::X11KeyboardLayout(xkb_keymap *keymap)
{
    setKeymap(keymap);
}

X11KeyboardLayout::~X11KeyboardLayout()
{
    if (m_keymap)
        xkb_keymap_unref(m_keymap);
}

std::unique_ptr<X11KeyboardLayout> X11KeyboardLayout::fromNames(
    const QString &rules, const QString &model, const QString &layout, const QString &variant, const QString &options)
{
    xkb_context *context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (!context)
        return nullptr;
    // The name struct below holds bare pointers into these arrays, so they have to live until the
    // keymap is compiled.
    const QByteArray r = rules.toUtf8(), m = model.toUtf8(), l = layout.toUtf8(), v = variant.toUtf8(),
                     o = options.toUtf8();
    const xkb_rule_names names{r.constData(), m.constData(), l.constData(), v.constData(), o.constData()};
    xkb_keymap *keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    // The keymap keeps its own reference on the context, so the local one can go on success and
    // failure alike.
    xkb_context_unref(context);
    if (!keymap)
        return nullptr;
    auto result = std::make_unique<X11KeyboardLayout>(keymap);
    // The constructor has taken a reference of its own; dropping the one from compiling leaves the
    // layout as the only owner.
    xkb_keymap_unref(keymap);
    return result;
}

void X11KeyboardLayout::setKeymap(xkb_keymap *keymap)
{
    // The new keymap is referenced before the old one is released: when both are the same object,
    // the other order could free it in between.
    if (keymap)
        xkb_keymap_ref(keymap);
    if (m_keymap)
        xkb_keymap_unref(m_keymap);
    m_keymap = keymap;
    // Keycodes of the old keymap mean nothing in the new one. With a null keymap both maps stay
    // empty, so each lookup finds no key. The group is left as it was; readers wrap it to the
    // groups a key has.
    m_xByMac.clear();
    m_macByX.clear();
    if (!m_keymap)
        return;
    // Resolved by name, aliases included, so keymaps that name a key differently still match.
    for (const auto &[mac, name] : X11KeyboardKeyNames::table()) {
        const xkb_keycode_t x = xkb_keymap_key_by_name(m_keymap, name);
        if (x == XKB_KEYCODE_INVALID)
            continue;
        m_xByMac.emplace(mac, x);
        // If two names resolve to one keycode through an alias, emplace keeps the earlier table
        // row here, while both numbers still lead to that keycode in the other map. With the usual
        // evdev keycodes, key number 0 (AC01) gives 38, and 38 gives 0 back.
        m_macByX.emplace(x, mac);
    }
}

std::optional<std::uint32_t> X11KeyboardLayout::xKeycode(std::uint32_t macKeyCode) const
{
    const auto it = m_xByMac.find(macKeyCode);
    if (it == m_xByMac.end())
        return std::nullopt;
    return it->second;
}

std::optional<std::uint32_t> X11KeyboardLayout::macKeyCode(std::uint32_t nativeScanCode) const
{
    const auto it = m_macByX.find(nativeScanCode);
    if (it == m_macByX.end())
        return std::nullopt;
    return it->second;
}

std::optional<QString> X11KeyboardLayout::keyName(std::uint32_t nativeScanCode) const
{
    if (!m_keymap)
        return std::nullopt;
    // Zero groups covers both a keycode outside the keymap and a key without symbols; it must be
    // ruled out before the modulo below.
    const xkb_layout_index_t groups = xkb_keymap_num_layouts_for_key(m_keymap, nativeScanCode);
    if (groups == 0)
        return std::nullopt;
    const xkb_keysym_t *syms = nullptr;
    // Reads only the first symbol of the unshifted level, in the wrapped group.
    if (xkb_keymap_key_get_syms_by_level(m_keymap, nativeScanCode, m_group % groups, 0, &syms) < 1 || !syms)
        return std::nullopt;
    char name[64];
    if (xkb_keysym_get_name(syms[0], name, sizeof name) <= 0)
        return std::nullopt;
    QString text = QString::fromUtf8(name);
    // The vendor's prefix says nothing to a user ("XF86AudioPlay").
    if (text.startsWith(QLatin1String("XF86")))
        text = text.mid(4);
    // Keysym names join words with underscores: "Page_Up" becomes "Page Up".
    text.replace(QLatin1Char('_'), QLatin1Char(' '));
    return text;
}

namespace {

// What a dead key's keycap shows: the accent by itself.
std::optional<char32_t> deadKeyBase(xkb_keysym_t sym)
{
    switch (sym) {
    case XKB_KEY_dead_grave:
        return U'`';
    case XKB_KEY_dead_acute:
        return U'\u00B4';
    case XKB_KEY_dead_circumflex:
        return U'^';
    case XKB_KEY_dead_tilde:
        return U'~';
    case XKB_KEY_dead_macron:
        return U'\u00AF';
    case XKB_KEY_dead_breve:
        return U'\u02D8';
    case XKB_KEY_dead_abovedot:
        return U'\u02D9';
    case XKB_KEY_dead_diaeresis:
        return U'\u00A8';
    case XKB_KEY_dead_abovering:
        return U'\u02DA';
    case XKB_KEY_dead_doubleacute:
        return U'\u02DD';
    case XKB_KEY_dead_caron:
        return U'\u02C7';
    case XKB_KEY_dead_cedilla:
        return U'\u00B8';
    case XKB_KEY_dead_ogonek:
        return U'\u02DB';
    default:
        return std::nullopt;
    }
}

// The range also holds keypad symbols without text, such as KP_Home, so keyText still passes a
// match through printable.
bool isKeypad(xkb_keysym_t sym)
{
    return sym >= XKB_KEY_KP_Space && sym <= XKB_KEY_KP_Equal;
}

std::optional<QString> printable(xkb_keysym_t sym)
{
    // The result is a byte count that includes the terminating zero; 0 means the symbol has no
    // text and a negative value that the buffer is too small.
    char utf8[16] = {};
    if (xkb_keysym_to_utf8(sym, utf8, sizeof utf8) <= 0)
        return std::nullopt;
    const QString text = QString::fromUtf8(utf8);
    if (text.isEmpty())
        return std::nullopt;
    for (const QChar c : text) {
        // Control characters, such as the carriage return of the Return key, are refused. A
        // character outside the basic plane arrives as two surrogates, neither printable by
        // itself, so these are let through.
        if (!c.isPrint() && !c.isSurrogate())
            return std::nullopt;
    }
    return text;
}

} // namespace

std::optional<QString> X11KeyboardLayout::keyText(std::uint32_t macKeyCode) const
{
    const std::optional<std::uint32_t> key = xKeycode(macKeyCode);
    if (!key)
        return std::nullopt;
    // A keycode from the map implies a keymap, since setKeymap empties the maps when it is given
    // null. Example of the wrap below: current group 3 on a key with two groups reads group 1.
    const xkb_layout_index_t groups = xkb_keymap_num_layouts_for_key(m_keymap, *key);
    if (groups == 0)
        return std::nullopt;
    // A group beyond the key's own groups wraps around, as the server does.
    const xkb_layout_index_t group = m_group % groups;
    // The keycap's text: the unshifted symbol; for a dead key its accent; for a keypad key, which
    // moves the cursor while NumLock is off, the digit or operator of its other level.
    const xkb_level_index_t levels = xkb_keymap_num_levels_for_key(m_keymap, *key, group);
    // Level 0 decides for ordinary keys, and higher levels count only for keypad symbols. Keypad 7
    // typically has KP_Home on level 0, which has no text, so the loop goes on to KP_7 on level 1
    // and returns "7". A key such as Escape runs through its levels and ends without text.
    for (xkb_level_index_t level = 0; level < levels; ++level) {
        const xkb_keysym_t *syms = nullptr;
        if (xkb_keymap_key_get_syms_by_level(m_keymap, *key, group, level, &syms) < 1 || !syms)
            continue;
        if (level == 0) {
            if (const std::optional<char32_t> base = deadKeyBase(syms[0]))
                return QString::fromUcs4(&*base, 1);
            if (std::optional<QString> text = printable(syms[0]))
                return text;
        } else if (isKeypad(syms[0])) {
            if (std::optional<QString> text = printable(syms[0]))
                return text;
        }
    }
    return std::nullopt;
}
