/*
 * Settles the user's choice and the desktop's scheme into one scheme, then puts style, application
 * palette and tooltip palette in line with it. A new choice and a desktop change both end in
 * apply().
 */
#include "App/QtApplicationHost.h"

#include "Settings/DesignStyle.h"

#include <QApplication>
#include <QToolTip>

QtApplicationHost::QtApplicationHost(DesktopColorScheme *desktop, QObject *parent)
    : QObject(parent)
    , m_desktop(desktop)
{
    if (m_desktop) {
        connect(m_desktop, &DesktopColorScheme::changed, this, [this] {
            // With an explicit choice in force the desktop's change is skipped; clearing the
            // choice later reads current() afresh.
            if (!m_chosen)
                apply();
        });
    }
}

void QtApplicationHost::applyAppearance(std::optional<Appearance::Scheme> chosen)
{
    m_chosen = chosen;
    apply();
}

void QtApplicationHost::apply()
{
    m_scheme = Appearance::resolve(m_chosen, m_desktop ? m_desktop->current() : std::nullopt);
    DesignStyle::install();
    QApplication::setPalette(Appearance::palette(m_scheme));
    // Tooltips keep a palette of their own, taken once from the desktop's theme.
    QToolTip::setPalette(Appearance::palette(m_scheme));
}

void QtApplicationHost::setActivationPolicy(ActivationPolicy policy)
{
    m_policy = policy;
}
