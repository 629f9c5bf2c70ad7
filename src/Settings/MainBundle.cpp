/*
 * Derives an application identifier from the desktop entry lying beside an executable. current()
 * resolves the running binary's folder and passes it to at(), which tries that folder's entries
 * until one qualifies; with none, the identifier stays unset.
 */
#include "Settings/MainBundle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace MainBundle {

namespace {

bool namesAnApplication(const QString &desktopFile)
{
    QFile file(desktopFile);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    bool inEntry = false;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine(4096).trimmed();
        if (line.startsWith('[')) {
            // Another group's header clears the flag, so a Type line further down does not count.
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        if (inEntry && line == "Type=Application")
            return true;
    }
    return false;
}

} // namespace

BundleInfo at(const QString &folder)
{
    BundleInfo info;
    info.path = folder;
    const QDir dir(folder);
    const QStringList entries = dir.entryList({QStringLiteral("*.desktop")}, QDir::Files | QDir::Readable, QDir::Name);
    for (const QString &name : entries) {
        if (namesAnApplication(dir.filePath(name))) {
            // sizeof counts the terminating NUL, so 9 - 1 = 8 characters are cut.
            info.identifier = name.chopped(int(sizeof(".desktop") - 1));
            break;
        }
    }
    return info;
}

BundleInfo current()
{
    const QString executable = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    return at(QFileInfo(executable).absolutePath());
}

} // namespace MainBundle
