/*
 * Holds the fixed table of accent colours and finds the entry that matches a given colour. The
 * table is built on the first call of presets(), and indexMatching() returns positions in that
 * same list.
 */
#include "Settings/AccentPalette.h"

#include "Localization/L10n.h"

#include <QHash>
#include <QtGlobal>

#include <cmath>

size_t qHash(const AccentPreset &preset, size_t seed)
{
    // Hashes the same five fields that the defaulted operator== compares; a new field belongs in
    // both.
    return qHashMulti(seed, preset.id, preset.name, preset.red, preset.green, preset.blue);
}

namespace AccentPalette {

const QList<AccentPreset> &presets()
{
    // Names keep the language in force at the first call, since the list is not built again.
    static const QList<AccentPreset> list = [] {
        struct Row
        {
            const char *id;
            const char *name;
            double red, green, blue;
        };
        const Row rows[] = {
            {"blue", "Blue", 0, 0.478, 1},
            {"purple", "Purple", 0.686, 0.322, 0.871},
            {"pink", "Pink", 1, 0.176, 0.333},
            {"red", "Red", 1, 0.231, 0.188},
            {"orange", "Orange", 1, 0.584, 0},
            {"yellow", "Yellow", 1, 0.8, 0},
            {"green", "Green", 0.204, 0.78, 0.349},
            {"teal", "Teal", 0.353, 0.784, 0.98},
            {"graphite", "Graphite", 0.557, 0.557, 0.576},
        };
        QList<AccentPreset> presets;
        for (const Row &row : rows) {
            presets.append(AccentPreset{QLatin1String(row.id), L10n::text(row.name), row.red, row.green, row.blue});
        }
        return presets;
    }();
    return list;
}

std::optional<int> indexMatching(double red, double green, double blue)
{
    const QList<AccentPreset> &list = presets();
    for (int i = 0; i < list.size(); ++i) {
        const AccentPreset &p = list.at(i);
        // The tolerance absorbs rounding: against blue's green component of 0.478, 0.482 matches
        // (0.004 away) and 0.484 does not (0.006).
        if (std::abs(p.red - red) < 0.005 && std::abs(p.green - green) < 0.005 && std::abs(p.blue - blue) < 0.005)
            return i;
    }
    return std::nullopt;
}

} // namespace AccentPalette
