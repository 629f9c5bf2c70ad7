#include "Editor/LayoutImport.h"

#include "Editor/LayoutBundle.h"
#include "Localization/L10n.h"
#include "Persistence/LayoutStore.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace LayoutImport {
namespace {

constexpr double slack = 0.001;

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// Closes a descriptor on every path out.
class Descriptor
{
public:
    explicit Descriptor(int fd)
        : m_fd(fd)
    { }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// The first zone that is not a part of the display, as the path an error names.
QString firstStrayZone(const QList<Layout> &layouts)
{
    for (qsizetype l = 0; l < layouts.size(); ++l) {
        const QList<Zone> &zones = layouts.at(l).zones;
        for (qsizetype z = 0; z < zones.size(); ++z) {
            if (!isDisplayFraction(zones.at(z).rect))
                return QStringLiteral("[%1].zones[%2].rect").arg(l).arg(z);
        }
    }
    return {};
}

QString parseFailure(const QString &fileName, const QString &error)
{
    return L10n::text("Couldn't parse %1: %2").arg(fileName, error);
}

} // namespace

bool isDisplayFraction(const QRectF &rect)
{
    const double x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
    // Written so that NaN fails every comparison and thereby the rule.
    return x >= -slack && y >= -slack && w > 0 && h > 0 && x + w <= 1 + slack && y + h <= 1 + slack;
}

FileRead readFile(const QString &path)
{
    // Non-blocking, so that opening a FIFO without a writer returns at once; fstat on the open
    // descriptor then judges the very file that would be read.
    const Descriptor fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0)
        return {{}, systemError(errno)};
    struct stat info
    { };
    if (::fstat(fd.get(), &info) != 0)
        return {{}, systemError(errno)};
    if (!S_ISREG(info.st_mode))
        return {{}, QStringLiteral("not a regular file")};
    const QString tooLarge = QStringLiteral("larger than %1 MiB").arg(maxFileSize / (1024 * 1024));
    if (info.st_size > maxFileSize)
        return {{}, tooLarge};

    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(info.st_size));
    char chunk[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(fd.get(), chunk, sizeof chunk);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return {{}, systemError(errno)};
        }
        if (got == 0)
            break;
        // The file may grow while it is read.
        if (bytes.size() + got > maxFileSize)
            return {{}, tooLarge};
        bytes.append(chunk, got);
    }
    return {bytes, {}};
}

QString uniqueName(const QString &name, QSet<QString> &taken)
{
    QString candidate = name;
    for (qint64 n = 2; taken.contains(candidate); ++n)
        candidate = name + QStringLiteral(" (%1)").arg(n);
    taken.insert(candidate);
    return candidate;
}

Prepared prepare(const QByteArray &bytes, const QString &fileName, const QList<Layout> &library)
{
    QString error;
    bool bareArray = false;
    std::optional<LayoutBundle> bundle = LayoutBundle::decode(bytes, &error, &bareArray);
    if (!bundle)
        return {{}, parseFailure(fileName, error)};
    const QString stray = firstStrayZone(bundle->layouts);
    if (!stray.isEmpty()) {
        // Paths in the form the file has: under "layouts" in a bundle, bare in an array.
        return {{},
            parseFailure(fileName,
                (bareArray ? QString() : QStringLiteral("layouts")) + stray
                    + QStringLiteral(": not a part of the display (x and y at least 0, width and height above 0, "
                                     "right and bottom edges at most 1)"))};
    }
    if (bundle->layouts.isEmpty())
        return {{}, L10n::text("The file didn't contain any layouts.")};

    QSet<QString> taken;
    for (const Layout &layout : library)
        taken.insert(layout.name);
    QList<Layout> layouts = std::move(bundle->layouts);
    for (Layout &layout : layouts) {
        layout.id = QUuid::createUuid();
        layout.name = uniqueName(layout.name, taken);
        for (Zone &zone : layout.zones)
            zone.id = QUuid::createUuid();
        layout.autoFill = false;
    }
    return {layouts, {}};
}

Result importFile(const QString &path, LayoutStore &store, const std::function<void()> &beforeChange)
{
    const QString fileName = QFileInfo(path).fileName();
    const FileRead read = readFile(path);
    if (!read.error.isEmpty())
        return {{}, parseFailure(fileName, read.error)};
    Prepared prepared = prepare(read.bytes, fileName, store.layouts());
    if (!prepared.error.isEmpty())
        return {{}, prepared.error};

    QList<QUuid> ids;
    ids.reserve(prepared.layouts.size());
    for (const Layout &layout : prepared.layouts)
        ids.append(layout.id);
    if (beforeChange)
        beforeChange();
    store.appendLayouts(std::move(prepared.layouts));
    return {ids, {}};
}

} // namespace LayoutImport
