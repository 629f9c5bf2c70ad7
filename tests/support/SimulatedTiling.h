#pragma once

#include "Settings/NativeTiling.h"

#include <map>
#include <vector>

// A desktop's tiling settings in memory. `stored` holds what the desktop keeps; a missing entry
// reads as no value. Settings in `noCounterpart` do not exist on this desktop.
struct SimulatedTiling : NativeTilingBackend
{
    using Setting = NativeTiling::Setting;

    bool available = true;
    std::map<Setting, bool> stored;
    std::vector<Setting> noCounterpart;
    bool writesFail = false;
    bool settingsProgram = true;
    int writes = 0;
    int opened = 0;

    bool isAvailable() override { return available; }
    QString domain() const override { return QStringLiteral("sim.tiling"); }
    QString key(Setting setting) const override
    {
        for (Setting missing : noCounterpart)
            if (missing == setting)
                return {};
        return NativeTiling::rawValue(setting);
    }
    std::optional<bool> read(Setting setting) override
    {
        const auto it = stored.find(setting);
        return it == stored.end() ? std::nullopt : std::optional<bool>(it->second);
    }
    bool write(Setting setting, bool enabled) override
    {
        ++writes;
        if (writesFail)
            return false;
        stored[setting] = enabled;
        return true;
    }
    bool hasSettingsProgram() const override { return settingsProgram; }
    void openSettings() override { ++opened; }
};
