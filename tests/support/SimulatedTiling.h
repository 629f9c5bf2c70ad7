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

    QString domain() const override { return QStringLiteral("sim.tiling"); }
    QString key(Setting setting) const override
    {
        for (Setting missing : noCounterpart)
            if (missing == setting)
                return {};
        return NativeTiling::rawValue(setting);
    }
    // Answers at once.
    void read(ReadDone done) override
    {
        QMap<Setting, std::optional<bool>> states;
        if (available) {
            for (const auto &[setting, enabled] : stored) {
                if (!key(setting).isEmpty())
                    states.insert(setting, enabled);
            }
        }
        done(available, states);
    }
    void write(Setting setting, bool enabled, WriteDone done) override
    {
        ++writes;
        if (!writesFail)
            stored[setting] = enabled;
        done(!writesFail);
    }
    bool hasSettingsProgram() const override { return settingsProgram; }
    void openSettings() override { ++opened; }
};
