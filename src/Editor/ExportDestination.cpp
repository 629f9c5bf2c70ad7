#include "Editor/ExportDestination.h"

#include "Persistence/UserFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>

#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace ExportDestination {
namespace {

// The kernel's file systems of processes, devices and its own settings (statfs f_type).
constexpr std::array<unsigned long, 16> kernelFileSystems{
    0x9fa0, // proc
    0x62656572, // sysfs
    0x1cd1, // devpts
    0x27e0eb, // cgroup
    0x63677270, // cgroup2
    0x64626720, // debugfs
    0x74726163, // tracefs
    0x73636673, // securityfs
    0xcafe4a11, // bpf
    0x6165676c, // pstore
    0xde5e81e4, // efivarfs
    0x62656570, // configfs
    0x19800202, // mqueue
    0x42494e4d, // binfmt_misc
    0x65735543, // fusectl
    0x958458f6, // hugetlbfs
};

// The nearest folder of `path` that exists, as the system names it (links resolved).
QString existingFolder(const QString &path)
{
    QFileInfo folder(QFileInfo(path).absolutePath());
    while (!folder.exists() && !folder.isRoot())
        folder = QFileInfo(folder.absolutePath());
    const QString canonical = folder.canonicalFilePath();
    return canonical.isEmpty() ? folder.absoluteFilePath() : canonical;
}

bool isSystemFolder(const QString &folder)
{
    // The device folder is an ordinary memory file system in many setups, so it goes by name.
    for (const char *system : {"/dev", "/proc", "/sys"}) {
        const QString name = QLatin1String(system);
        if (folder == name || folder.startsWith(name + QLatin1Char('/')))
            return true;
    }
    struct statfs info
    { };
    if (::statfs(QFile::encodeName(folder).constData(), &info) != 0)
        return false;
    for (const unsigned long type : kernelFileSystems) {
        if (static_cast<unsigned long>(info.f_type) == type)
            return true;
    }
    return false;
}

} // namespace

std::optional<QString> refusal(const QString &path)
{
    // Only a regular file is replaced (or a new one made): a named pipe, a device or a socket
    // the user picked by mistake is neither opened, which could block, nor swapped for a file.
    struct stat existing
    { };
    if (::stat(QFile::encodeName(path).constData(), &existing) == 0 && !S_ISREG(existing.st_mode))
        return QStringLiteral("%1 is %2; layouts are written to a regular file only")
            .arg(path, UserFile::kindOf(existing.st_mode));
    const QString folder = existingFolder(path);
    if (isSystemFolder(folder))
        return QStringLiteral("%1 is a folder of the system's devices and processes; layouts are not written there")
            .arg(folder);
    return std::nullopt;
}

QString withSuffix(const QString &typed, const QString &suffix)
{
    const QFileInfo info(typed);
    if (suffix.isEmpty() || info.fileName().isEmpty() || info.fileName().contains(QLatin1Char('.')))
        return typed;
    struct stat existing
    { };
    if (::stat(QFile::encodeName(typed).constData(), &existing) == 0 && !S_ISREG(existing.st_mode))
        return typed;
    const QString suffixed = typed + QLatin1Char('.') + suffix;
    if (refusal(suffixed))
        return typed;
    const QString folder = existingFolder(typed);
    if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0)
        return typed;
    return suffixed;
}

} // namespace ExportDestination
