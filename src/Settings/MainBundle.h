#pragma once

#include <QString>

#include <optional>

// The application bundle the program runs from: the folder holding the executable. Its
// identifier is the desktop-file id of the desktop entry that the bundle carries
// ("com.orvaneapp.paneloom.desktop" gives "com.orvaneapp.paneloom").
struct BundleInfo
{
    QString path;
    std::optional<QString> identifier;
};

namespace MainBundle {

// The bundle of the running executable (read from /proc/self/exe, so it works before any Qt
// application object exists).
BundleInfo current();

// The bundle at `folder`: the first desktop entry by file name whose file names an application
// ("[Desktop Entry]" group with Type=Application) gives the identifier.
BundleInfo at(const QString &folder);

} // namespace MainBundle
