/*
 * Builds the light and dark palettes from two fixed colour tables and tracks which scheme the
 * desktop prefers. A portal reply is unwrapped and turned into an optional scheme by
 * schemeFromPortalValue(), and DesktopColorScheme stores it and signals when it differs. resolve()
 * then combines the user's choice with that preference, and palette() turns the resulting scheme
 * into colours.
 */
#include "App/Appearance.h"

#include "App/SettingsPortal.h"

#include "Settings/DesignSystem.h"

namespace Appearance {

namespace {

// Both tables below fill these fields by position. All fields have the same type, so a swapped or
// inserted entry still compiles and just colours the wrong role.
struct Colors
{
    QColor window, windowText, base, alternateBase, text, button, buttonText, brightText, highlight, highlightedText,
        link, linkVisited, toolTipBase, toolTipText, light, midlight, mid, dark, shadow;
};

const Colors lightColors{QColor(0xEF, 0xEF, 0xF1), QColor(0x1D, 0x1D, 0x1F), QColor(0xFF, 0xFF, 0xFF),
    QColor(0xF5, 0xF5, 0xF7), QColor(0x1D, 0x1D, 0x1F), QColor(0xF7, 0xF7, 0xF9), QColor(0x1D, 0x1D, 0x1F),
    QColor(0xFF, 0xFF, 0xFF), QColor(0x00, 0x7A, 0xFF), QColor(0xFF, 0xFF, 0xFF), QColor(0x00, 0x66, 0xD6),
    QColor(0x6A, 0x3D, 0xB8), QColor(0xFF, 0xFF, 0xFF), QColor(0x1D, 0x1D, 0x1F), QColor(0xFF, 0xFF, 0xFF),
    QColor(0xE5, 0xE5, 0xEA), QColor(0xC7, 0xC7, 0xCC), QColor(0x8E, 0x8E, 0x93), QColor(0x3A, 0x3A, 0x3C)};

// In dark a raised surface is lighter than what it stands on: the cards and fields (Base) lie
// above the page (Window).
const Colors darkColors{QColor(0x1E, 0x1E, 0x20), QColor(0xEC, 0xEC, 0xEE), QColor(0x2C, 0x2C, 0x2F),
    QColor(0x32, 0x32, 0x35), QColor(0xEC, 0xEC, 0xEE), QColor(0x3A, 0x3A, 0x3D), QColor(0xEC, 0xEC, 0xEE),
    QColor(0xFF, 0xFF, 0xFF), QColor(0x0A, 0x84, 0xFF), QColor(0xFF, 0xFF, 0xFF), QColor(0x40, 0x9C, 0xFF),
    QColor(0xB4, 0x8C, 0xF2), QColor(0x3A, 0x3A, 0x3D), QColor(0xEC, 0xEC, 0xEE), QColor(0x4A, 0x4A, 0x4E),
    QColor(0x40, 0x40, 0x44), QColor(0x2E, 0x2E, 0x31), QColor(0x1A, 0x1A, 0x1C), QColor(0x0A, 0x0A, 0x0B)};

} // namespace

QPalette palette(Scheme scheme)
{
    const Colors &c = scheme == Scheme::Dark ? darkColors : lightColors;
    QPalette p;
    // Setting a role without naming a group sets it for active, inactive and disabled alike. The
    // disabled colours further down therefore have to come last, or these calls would overwrite
    // them.
    p.setColor(QPalette::Window, c.window);
    p.setColor(QPalette::WindowText, c.windowText);
    p.setColor(QPalette::Base, c.base);
    p.setColor(QPalette::AlternateBase, c.alternateBase);
    p.setColor(QPalette::Text, c.text);
    p.setColor(QPalette::Button, c.button);
    p.setColor(QPalette::ButtonText, c.buttonText);
    p.setColor(QPalette::BrightText, c.brightText);
    p.setColor(QPalette::Highlight, c.highlight);
    p.setColor(QPalette::HighlightedText, c.highlightedText);
    p.setColor(QPalette::Link, c.link);
    p.setColor(QPalette::LinkVisited, c.linkVisited);
    p.setColor(QPalette::ToolTipBase, c.toolTipBase);
    p.setColor(QPalette::ToolTipText, c.toolTipText);
    p.setColor(QPalette::Light, c.light);
    p.setColor(QPalette::Midlight, c.midlight);
    p.setColor(QPalette::Mid, c.mid);
    p.setColor(QPalette::Dark, c.dark);
    p.setColor(QPalette::Shadow, c.shadow);
    // Placeholders and disabled text take the design system's quiet tone, which keeps 3:1 on
    // every ground of the look.
    const QColor quiet = DS::tertiary(p);
    p.setColor(QPalette::PlaceholderText, quiet);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        p.setColor(QPalette::Disabled, role, quiet);
    }
    // A selection in a disabled widget loses its accent colour and turns grey: C7C7CC in light,
    // 2E2E31 in dark.
    p.setColor(QPalette::Disabled, QPalette::Highlight, c.mid);
    return p;
}

Scheme resolve(std::optional<Scheme> chosen, std::optional<Scheme> desktop)
{
    // The user's choice wins even against the desktop: Light chosen on a dark desktop gives Light.
    // With no choice, a dark desktop gives Dark.
    if (chosen)
        return *chosen;
    return desktop.value_or(Scheme::Light);
}

std::optional<Scheme> schemeFromPortalValue(const QVariant &value)
{
    const QVariant v = SettingsPortal::unwrap(value);
    // The type is checked before converting because toUInt() would also accept text such as "1",
    // and would turn an unusable value into 0.
    if (v.userType() != QMetaType::UInt && v.userType() != QMetaType::Int)
        return std::nullopt;
    switch (v.toUInt()) {
    case 1:
        return Scheme::Dark;
    case 2:
        return Scheme::Light;
    default:
        return std::nullopt;
    }
}

} // namespace Appearance

namespace {

const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");

} // namespace

DesktopColorScheme::DesktopColorScheme(bool readDesktop, QObject *parent)
    : QObject(parent)
{
    if (!readDesktop)
        return;
    // The portal object is a child of this one and is destroyed with it.
    auto *portal = new SettingsPortal({{appearanceGroup, colorSchemeKey}}, this);
    // Just one setting is requested, so the group and key arguments need no check.
    connect(
        portal, &SettingsPortal::settingChanged, this, [this](const QString &, const QString &, const QVariant &value) {
            set(Appearance::schemeFromPortalValue(value));
        });
    // Started after the connection is made, so a value reported straight away is not missed.
    portal->follow();
}

void DesktopColorScheme::set(std::optional<Appearance::Scheme> scheme)
{
    // Unknown and Light count as different here, so going from one to the other emits changed()
    // although resolve() may give Light for both.
    if (scheme == m_current)
        return;
    // Stored before the signal, so a slot that calls current() reads the new preference.
    m_current = scheme;
    Q_EMIT changed();
}
