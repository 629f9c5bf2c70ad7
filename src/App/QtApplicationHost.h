#pragma once

#include "App/Appearance.h"
#include "App/ShellInterfaces.h"

#include <QObject>

// The application object as the delegate drives it: the design style with the chosen palette
// on the whole application (every window and panel, also those made later), following the
// desktop's colour scheme while no explicit one is chosen; and the recorded activation policy.
class QtApplicationHost : public QObject, public ApplicationHost
{
    Q_OBJECT
public:
    // `desktop` may be null: the desktop's scheme is then unknown.
    explicit QtApplicationHost(DesktopColorScheme *desktop, QObject *parent = nullptr);

    void applyAppearance(std::optional<Appearance::Scheme> chosen) override;
    ActivationPolicy activationPolicy() const override { return m_policy; }
    void setActivationPolicy(ActivationPolicy policy) override;

    // The scheme in effect since the last application.
    Appearance::Scheme scheme() const { return m_scheme; }

private:
    void apply();

    DesktopColorScheme *m_desktop;
    std::optional<Appearance::Scheme> m_chosen;
    Appearance::Scheme m_scheme = Appearance::Scheme::Light;
    ActivationPolicy m_policy = ActivationPolicy::Regular;
};
