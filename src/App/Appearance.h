#pragma once

#include <QObject>
#include <QPalette>
#include <QVariant>

#include <optional>

// Light and dark looks of the program's own windows and panels. The choice "follow the system"
// is an absent scheme: it resolves to the desktop's colour-scheme setting where one can be read,
// else to light.
namespace Appearance {

enum class Scheme { Light, Dark };

// The Fusion palette of a scheme.
QPalette palette(Scheme scheme);

// `chosen` when the user picked one, else the desktop's preference, else light.
Scheme resolve(std::optional<Scheme> chosen, std::optional<Scheme> desktop);

// The value of the desktop portal's "org.freedesktop.appearance" "color-scheme" setting
// (1 prefers dark, 2 prefers light, 0 has no preference), however deeply the reply wraps it in
// D-Bus variants. No preference and anything unexpected answer none.
std::optional<Scheme> schemeFromPortalValue(const QVariant &value);

} // namespace Appearance

// The desktop's colour-scheme preference, read from the freedesktop settings portal over the
// session bus and followed while the program runs. Without a session bus or portal it stays
// unknown, and nothing waits for one.
class DesktopColorScheme : public QObject
{
    Q_OBJECT
public:
    // `readDesktop` false: starts unknown and listens to nothing (tests set it by hand).
    explicit DesktopColorScheme(bool readDesktop = true, QObject *parent = nullptr);

    std::optional<Appearance::Scheme> current() const { return m_current; }
    // Records a new preference and reports a change.
    void set(std::optional<Appearance::Scheme> scheme);

Q_SIGNALS:
    void changed();

private:
    std::optional<Appearance::Scheme> m_current;
};
