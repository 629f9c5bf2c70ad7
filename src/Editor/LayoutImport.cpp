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

// The first thing in the layouts that the library must not take in, as the path in the file
// and what is wrong there; nothing when all is well.
struct Fault
{
    QString path;
    QString problem;
};

std::optional<Fault> firstFault(const QList<Layout> &layouts)
{
    const auto tooLong = [](const QString &name) { return name.size() > maxNameLength; };
    const QString nameTooLong = QStringLiteral("longer than %1 characters").arg(maxNameLength);
    for (qsizetype l = 0; l < layouts.size(); ++l) {
        const Layout &layout = layouts.at(l);
        if (tooLong(layout.name))
            return Fault{QStringLiteral("[%1].name").arg(l), nameTooLong};
        if (layout.zones.size() > maxZonesPerLayout)
            return Fault{QStringLiteral("[%1].zones").arg(l),
                QStringLiteral("more than %1 zones in one layout").arg(maxZonesPerLayout)};
        for (qsizetype z = 0; z < layout.zones.size(); ++z) {
            const Zone &zone = layout.zones.at(z);
            if (!isDisplayFraction(zone.rect))
                return Fault{QStringLiteral("[%1].zones[%2].rect").arg(l).arg(z),
                    QStringLiteral("not a part of the display (x and y at least 0, width and height above 0, right "
                                   "and bottom edges at most 1)")};
            if (zone.name && tooLong(*zone.name))
                return Fault{QStringLiteral("[%1].zones[%2].name").arg(l).arg(z), nameTooLong};
        }
    }
    return std::nullopt;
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

UniqueNames::UniqueNames(QSet<QString> taken)
    : m_taken(std::move(taken))
{ }

QString UniqueNames::take(const QString &name)
{
    QString candidate = name;
    if (m_taken.contains(candidate)) {
        // Names are only ever added, so a suffix found taken once stays taken.
        qint64 &next = m_nextSuffix[name];
        next = qMax<qint64>(next, 2);
        do
            candidate = name + QStringLiteral(" (%1)").arg(next++);
        while (m_taken.contains(candidate));
    }
    m_taken.insert(candidate);
    return candidate;
}

Prepared prepare(const QByteArray &bytes, const QString &fileName, const QList<Layout> &library)
{
    QString error;
    bool bareArray = false;
    std::optional<LayoutBundle> bundle = LayoutBundle::decode(bytes, &error, &bareArray);
    if (!bundle)
        return {{}, parseFailure(fileName, error)};
    if (const std::optional<Fault> fault = firstFault(bundle->layouts)) {
        // Paths in the form the file has: under "layouts" in a bundle, bare in an array.
        return {{},
            parseFailure(fileName,
                (bareArray ? QString() : QStringLiteral("layouts")) + fault->path + QStringLiteral(": ")
                    + fault->problem)};
    }
    if (bundle->layouts.isEmpty())
        return {{}, L10n::text("The file didn't contain any layouts.")};

    QSet<QString> taken;
    taken.reserve(library.size());
    for (const Layout &layout : library)
        taken.insert(layout.name);
    UniqueNames names(std::move(taken));
    QList<Layout> layouts = std::move(bundle->layouts);
    for (Layout &layout : layouts) {
        layout.id = QUuid::createUuid();
        layout.name = names.take(layout.name);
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
    // Indented as the library is written, a compact file can grow tenfold; a library that no
    // longer fits its file would be saved nowhere and lost at the next start.
    if (!store.fitsWithAppended(prepared.layouts))
        return {{},
            parseFailure(fileName,
                QStringLiteral("with these layouts the library would take more than %1 MiB, more than it can keep")
                    .arg(StoreFile::maxBytes / (1024 * 1024)))};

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
