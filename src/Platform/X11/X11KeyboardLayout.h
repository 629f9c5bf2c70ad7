#pragma once

#include "Platform/KeyboardLayout.h"

#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>

struct xkb_context;
struct xkb_keymap;

// An X keyboard layout through xkbcommon: the keymap and its current group (the active layout
// of a multi-layout keymap). The live one is kept up to date by X11HotkeyBackend; one built from
// names needs no X server.
class X11KeyboardLayout final : public KeyboardLayout
{
public:
    // Takes a reference on `keymap` (may be null: no keys at all).
    explicit X11KeyboardLayout(xkb_keymap *keymap = nullptr);
    ~X11KeyboardLayout() override;
    X11KeyboardLayout(const X11KeyboardLayout &) = delete;
    X11KeyboardLayout &operator=(const X11KeyboardLayout &) = delete;

    // A keymap compiled from RMLVO names ("evdev", "pc105", "us,de", "", ""); null when the
    // names do not compile.
    static std::unique_ptr<X11KeyboardLayout> fromNames(const QString &rules, const QString &model,
        const QString &layout, const QString &variant = {}, const QString &options = {});

    void setKeymap(xkb_keymap *keymap);
    xkb_keymap *keymap() const { return m_keymap; }
    void setGroup(std::uint32_t group) { m_group = group; }
    std::uint32_t group() const { return m_group; }

    std::optional<QString> keyText(std::uint32_t macKeyCode) const override;
    std::optional<std::uint32_t> macKeyCode(std::uint32_t nativeScanCode) const override;
    std::optional<QString> keyName(std::uint32_t nativeScanCode) const override;
    // The X keycode of the key with this stored key number in the current keymap.
    std::optional<std::uint32_t> xKeycode(std::uint32_t macKeyCode) const;

private:
    xkb_keymap *m_keymap = nullptr;
    std::uint32_t m_group = 0;
    std::map<std::uint32_t, std::uint32_t> m_xByMac;
    std::map<std::uint32_t, std::uint32_t> m_macByX;
};
