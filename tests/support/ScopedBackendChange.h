#pragma once

#include "Platform/Platform.h"

#include <functional>

// Installs the platform backend that is installed now with some members changed (a keyboard
// layout, a resolver), for one scope; the previous backend comes back after it.
class ScopedBackendChange
{
public:
    explicit ScopedBackendChange(const std::function<void(Platform::Backend &)> &change)
        : m_install(changed(change))
    { }

private:
    static Platform::Backend changed(const std::function<void(Platform::Backend &)> &change)
    {
        Platform::Backend backend = Platform::current();
        change(backend);
        return backend;
    }

    Platform::ScopedInstall m_install;
};
