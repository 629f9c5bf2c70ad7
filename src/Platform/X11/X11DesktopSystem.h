#pragma once

#include "Platform/DesktopSystem.h"
#include "Platform/X11/X11Connection.h"

// Virtual desktops through _NET_NUMBER_OF_DESKTOPS and _NET_CURRENT_DESKTOP.
class X11DesktopSystem final : public DesktopSystem
{
    Q_OBJECT
public:
    explicit X11DesktopSystem(X11Connection &x);
    int desktopCount() const override;
    std::uint32_t currentDesktop() const override;
    bool requestDesktop(std::uint32_t index) override;

    // Any client may write the count: one above this cannot be real (a list of so many desktops
    // would exhaust the memory) and counts as none, logged once per value.
    static constexpr std::uint32_t maxDesktops = 1024;

private:
    X11Connection &m_x;
    mutable std::uint32_t m_loggedCount = 0;
};
