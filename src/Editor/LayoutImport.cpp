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

QString tooLargeForLibrary(const QString &fileName)
{
    return parseFailure(fileName,
        QStringLiteral("with these layouts the library would take more than %1 MiB, more than it can keep")
            .arg(StoreFile::maxBytes / (1024 * 1024)));
}

QSet<QString> namesOf(const QList<Layout> &library)
{
    QSet<QString> taken;
    taken.reserve(library.size());
    for (const Layout &layout : library)
        taken.insert(layout.name);
    return taken;
}

// Names `layouts` apart from `library` and each other, in order, from the names they had in the
// file (`fileNames`).
void name(QList<Layout> &layouts, const QStringList &fileNames, const QList<Layout> &library)
{
    UniqueNames names(namesOf(library));
    for (qsizetype i = 0; i < layouts.size(); ++i)
        layouts[i].name = names.take(fileNames.at(i));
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
        return {{}, parseFailure(fileName, error), {}};
    if (const std::optional<Fault> fault = firstFault(bundle->layouts)) {
        // Paths in the form the file has: under "layouts" in a bundle, bare in an array.
        return {{},
            parseFailure(fileName,
                (bareArray ? QString() : QStringLiteral("layouts")) + fault->path + QStringLiteral(": ")
                    + fault->problem),
            {}};
    }
    if (bundle->layouts.isEmpty())
        return {{}, L10n::text("The file didn't contain any layouts."), {}};

    QList<Layout> layouts = std::move(bundle->layouts);
    QStringList fileNames;
    fileNames.reserve(layouts.size());
    for (Layout &layout : layouts) {
        layout.id = QUuid::createUuid();
        fileNames.append(layout.name);
        for (Zone &zone : layout.zones)
            zone.id = QUuid::createUuid();
        layout.autoFill = false;
    }
    name(layouts, fileNames, library);
    return {layouts, {}, fileNames};
}

Checked check(const QString &path, LayoutLibrary library)
{
    Checked checked;
    checked.fileName = QFileInfo(path).fileName();
    // The file's size is checked before anything is read (readFile).
    const FileRead read = readFile(path);
    if (!read.error.isEmpty()) {
        checked.error = parseFailure(checked.fileName, read.error);
        return checked;
    }
    Prepared prepared = prepare(read.bytes, checked.fileName, library.layouts);
    if (!prepared.error.isEmpty()) {
        checked.error = prepared.error;
        return checked;
    }
    // A library that no longer fits its file would be saved nowhere and lost at the next start.
    std::optional<LayoutStore::Encoded> encoded
        = LayoutStore::encodedWithAppended(library, prepared.layouts, nullptr);
    if (!encoded) {
        checked.error = tooLargeForLibrary(checked.fileName);
        return checked;
    }
    checked.madeFrom = std::move(library);
    checked.layouts = std::move(prepared.layouts);
    checked.fileNames = std::move(prepared.fileNames);
    checked.library = std::move(*encoded);
    return checked;
}

Result apply(Checked checked, LayoutStore &store, const std::function<void()> &beforeChange)
{
    if (!checked.error.isEmpty())
        return {{}, checked.error};
    const bool changed = store.library() != checked.madeFrom;
    // The library's names may have changed meanwhile.
    if (changed && store.layouts() != checked.madeFrom.layouts)
        name(checked.layouts, checked.fileNames, store.layouts());
    if (changed && !store.fitsWithAppended(checked.layouts))
        return {{}, tooLargeForLibrary(checked.fileName)};

    QList<QUuid> ids;
    ids.reserve(checked.layouts.size());
    for (const Layout &layout : std::as_const(checked.layouts))
        ids.append(layout.id);
    if (beforeChange)
        beforeChange();
    store.appendLayouts(std::move(checked.layouts), checked.madeFrom, std::move(checked.library));
    return {ids, {}};
}

Result importFile(const QString &path, LayoutStore &store, const std::function<void()> &beforeChange)
{
    return apply(check(path, store.library()), store, beforeChange);
}

} // namespace LayoutImport
