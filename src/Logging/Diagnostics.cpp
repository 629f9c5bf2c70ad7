/*
 * Collects facts about the program and system, two store files, the preferences and recent log
 * lines in a newly made folder, and builds the links to the issue tracker. An export creates the
 * folder first, writes each file through the folder's open descriptor, and finally measures what
 * is on disk for the summary. Failing to make the folder or to write Info.txt or the preferences
 * ends it with an error, whereas a failed store copy or log leaves the rest to go on. The
 * background variant runs the same export on the thread pool and reports back through the
 * application object.
 */
#include "Logging/Diagnostics.h"

#include "Logging/Log.h"
#include "Logging/LogStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLocale>
#include <QPointer>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThreadPool>

#include <cerrno>
#include <climits>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef PANELOOM_DOCUMENTATION_URL
// QStringLiteral accepts only a literal, so a setting the build leaves out still needs one here.
#define PANELOOM_DOCUMENTATION_URL ""
#endif
#ifndef PANELOOM_BUILD_NUMBER
#define PANELOOM_BUILD_NUMBER ""
#endif

namespace Diagnostics {
namespace {

// The most lines log.txt may hold; reaching it adds "(capped)" to the summary.
constexpr int logLineCap = 10000;
constexpr const char *logFileName = "log.txt";
// One day, counted back from the time of the export.
constexpr qint64 logWindowSeconds = 86400;

// Relies on the GNU form of strerror_r, which returns the text and may leave the buffer untouched,
// so the return value is used and not the buffer.
QString errorText(int error)
{
    char buffer[256];
    return QString::fromLocal8Bit(strerror_r(error, buffer, sizeof buffer));
}

// Closes a descriptor when it goes out of scope.
struct Fd
{
    // A negative value means nothing is held, so the result of a failed open can be stored here
    // and the destructor leaves it alone.
    int fd = -1;
    explicit Fd(int value)
        : fd(value)
    { }
    // A copy would close the same descriptor a second time, by when the number might belong to
    // another file.
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Loops because write may accept less than it is offered: if 4096 of 10000 bytes go in, the next
// round starts 4096 further on with 5904 left. Empty data succeeds without a write, and *error is
// set only on failure.
bool writeAll(int fd, const QByteArray &data, QString *error)
{
    const char *p = data.constData();
    qint64 left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        // A signal came before any byte was taken, so the same bytes are offered again.
        if (n < 0 && errno == EINTR)
            continue;
        // A write of zero bytes sets no errno, so EIO stands in for it. Treating it as progress
        // would repeat the loop without end.
        if (n <= 0) {
            *error = errorText(n < 0 ? errno : EIO);
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

// Creates `name` in the folder open as `dirFd` and writes `data` to it. The file must not exist
// yet and is never reached through a symbolic link. `atomic`: written aside under a temporary
// name and moved into place, so the name never shows a partial file.
bool writeNewFile(int dirFd, const QString &name, const QByteArray &data, bool atomic, QString *error)
{
    const QByteArray finalName = QFile::encodeName(name);
    // For log.txt written by process 42 the temporary name is ".log.txt.tmp-42". It lies in the
    // same folder because a hard link cannot cross file systems.
    QByteArray target = finalName;
    if (atomic)
        target = "." + finalName + ".tmp-" + QByteArray::number(QCoreApplication::applicationPid());
    // Mode 0600 leaves the file to the user alone, and O_CLOEXEC keeps the descriptor from
    // programs started meanwhile.
    Fd file(::openat(dirFd, target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (file.fd < 0) {
        *error = QStringLiteral("%1: %2").arg(name, errorText(errno));
        return false;
    }
    QString writeError;
    bool written = writeAll(file.fd, data, &writeError);
    // Some file systems report a full disk only when the data reaches it.
    if (written && ::fsync(file.fd) != 0) {
        writeError = errorText(errno);
        written = false;
    }
    // The incomplete file is removed under the name it was created with, temporary or final, so a
    // failed write is not counted later as an exported file.
    if (!written) {
        *error = QStringLiteral("%1: %2").arg(name, writeError);
        ::unlinkat(dirFd, target.constData(), 0);
        return false;
    }
    if (!atomic)
        return true;
    // renameat2 with RENAME_NOREPLACE would do, but not every file system has it; a hard link
    // gives the same "appears whole, never replaces" on any POSIX one.
    if (::linkat(dirFd, target.constData(), dirFd, finalName.constData(), 0) != 0) {
        *error = QStringLiteral("%1: %2").arg(name, errorText(errno));
        ::unlinkat(dirFd, target.constData(), 0);
        return false;
    }
    ::unlinkat(dirFd, target.constData(), 0);
    // Both names referred to the same file, so the data lives on under the final one after the
    // temporary name is removed.
    return true;
}

// Has no destructor: whoever receives a Folder must close fd, which exportDiagnostics does by
// handing it to an Fd.
struct Folder
{
    QString path;
    int fd = -1;
};

// Makes a new folder for this export only: created here (never one that was there before),
// readable by the user alone, and held open so later writes cannot be redirected.
std::optional<Folder> createExportFolder(const QString &destination, const QString &baseName, QString *error)
{
    if (!QDir().mkpath(destination)) {
        *error = QStringLiteral("Cannot create the folder %1").arg(destination);
        return std::nullopt;
    }
    // Held open so that the new folder is made and opened in the same parent, even if the path is
    // renamed in between.
    Fd parent(::open(QFile::encodeName(destination).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (parent.fd < 0) {
        *error = QStringLiteral("Cannot open the folder %1: %2").arg(destination, errorText(errno));
        return std::nullopt;
    }
    // A taken name leads to the next one: the base name, then "-2", "-3" and so on up to "-1000".
    // mkdirat itself reports the clash, so there is no earlier existence check whose answer could
    // be out of date.
    for (int attempt = 1; attempt <= 1000; ++attempt) {
        const QString name = attempt == 1 ? baseName : QStringLiteral("%1-%2").arg(baseName).arg(attempt);
        const QByteArray encoded = QFile::encodeName(name);
        if (::mkdirat(parent.fd, encoded.constData(), 0700) != 0) {
            if (errno == EEXIST)
                continue;
            *error = QStringLiteral("Cannot create the folder %1: %2")
                         .arg(QDir(destination).filePath(name), errorText(errno));
            return std::nullopt;
        }
        // O_NOFOLLOW makes this fail if a symbolic link has taken the new folder's place since it
        // was made.
        const int fd = ::openat(parent.fd, encoded.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            *error = QStringLiteral("Cannot open the folder %1: %2")
                         .arg(QDir(destination).filePath(name), errorText(errno));
            return std::nullopt;
        }
        // The path serves for messages and for measuring the folder, while files are created
        // through the descriptor, which now belongs to the caller.
        return Folder{QDir(destination).filePath(name), fd};
    }
    *error = QStringLiteral("Cannot create a new folder named %1 in %2").arg(baseName, destination);
    return std::nullopt;
}

QByteArray infoText(bool permissionTrusted, const QDateTime &now)
{
    QString text;
    text += QStringLiteral("Paneloom %1 (%2)\n").arg(shortVersion(), build());
    // The fixed "+0000" holds because the time is converted to UTC first.
    text += QStringLiteral("Generated: %1 +0000\n").arg(now.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    text += QStringLiteral("OS: %1\n").arg(operatingSystemVersion());
    text += QStringLiteral("Hardware: %1\n").arg(hardwareModel());
    text += QStringLiteral("Locale: %1\n").arg(QLocale::system().name());
    text += QStringLiteral("Window manager: %1\n")
                .arg(permissionTrusted ? QStringLiteral("found") : QStringLiteral("not found"));
    text += QStringLiteral("Process arguments: %1\n").arg(QCoreApplication::arguments().join(QLatin1Char(' ')));
    return text.toUtf8();
}

// Copies the file through memory under its own name. A failure is logged and returned as false but
// not put in the export's error, so one unreadable store does not cost the user the other files.
bool copyStoreFile(int dirFd, const QString &source)
{
    const QString name = QFileInfo(source).fileName();
    QFile in(source);
    QString error;
    if (!in.open(QIODevice::ReadOnly)) {
        error = in.errorString();
    } else {
        const QByteArray data = in.readAll();
        // readAll returns what it has even when reading breaks off, so the error state must be
        // asked for, or a shortened copy would pass as complete.
        if (in.error() != QFileDevice::NoError)
            error = in.errorString();
        else if (writeNewFile(dirFd, name, data, false, &error))
            return true;
    }
    Log::app().error(QStringLiteral("Diagnostics copy failed for %1: %2").arg(name, error));
    return false;
}

// ok stays false both when the log cannot be read and when log.txt cannot be written; the export
// then says "log query unavailable" in place of this summary.
struct LogCollection
{
    bool ok = false;
    QString summary;
};

using LogReader = std::function<std::optional<QList<LogEntry>>(const QDateTime &since)>;

LogCollection collectLog(int dirFd, const LogReader &readLog, const QDateTime &now)
{
    LogCollection collection;
    const QDateTime since = now.toUTC().addSecs(-logWindowSeconds);
    const std::optional<QList<LogEntry>> entries = readLog(since);
    if (!entries)
        return collection;
    const QString subsystem = QString::fromLatin1(Log::subsystem);
    QStringList lines;
    lines.reserve(1024);
    bool capped = false;
    // Oldest first; the list stops at the cap.
    for (const LogEntry &entry : *entries) {
        // The reader is told the start time too, but a caller may supply its own reader, so the
        // window is enforced here as well. An entry dated exactly at the start is kept.
        if (entry.subsystem != subsystem || entry.date < since)
            continue;
        lines.append(QStringLiteral("%1 [%2] %3")
                         .arg(entry.date.toUTC().toString(Qt::ISODateWithMs), entry.category, entry.message));
        if (lines.size() >= logLineCap) {
            capped = true;
            break;
        }
    }
    QString error;
    if (!writeNewFile(dirFd, QString::fromLatin1(logFileName),
            (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8(), true, &error)) {
        return collection;
    }
    collection.ok = true;
    collection.summary
        = (lines.size() == 1 ? QStringLiteral("1 log line") : QStringLiteral("%1 log lines").arg(lines.size()))
        + (capped ? QStringLiteral(" (capped)") : QString());
    return collection;
}

// Looks at the directory entry itself, so a symbolic link counts as present whether or not its
// target exists.
bool existsIn(int dirFd, const char *name)
{
    struct stat st;
    return ::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// Adds up the direct entries only, hidden ones included. That is enough for an export, which makes
// no subfolders.
qint64 folderSize(const QString &path)
{
    qint64 total = 0;
    const QFileInfoList entries
        = QDir(path).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries)
        total += qMax<qint64>(0, entry.size());
    return total;
}

} // namespace

// On an early return the error says why and the result stays unset. Files written up to then
// remain in the folder.
ExportOutcome exportDiagnostics(const QString &destination, const QString &libraryFile, const QString &sessionsFile,
    bool permissionTrusted, const ExportSources &sources)
{
    ExportOutcome outcome;
    // Read once, so the folder name, Info.txt and the log window all refer to the same moment.
    const QDateTime now = sources.now.isValid() ? sources.now : QDateTime::currentDateTime();
    const LogReader readLog = sources.readLog ? sources.readLog : [](const QDateTime &since) {
        return std::optional<QList<LogEntry>>(LogStore::shared().entries(since, INT_MAX));
    };

    // The folder name uses local time, unlike Info.txt. A second export within the same second
    // gets the same stamp and is told apart by the "-2" from createExportFolder.
    const QString stamp = now.toLocalTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
    const std::optional<Folder> created
        = createExportFolder(destination, QStringLiteral("Paneloom-Diagnostics-") + stamp, &outcome.error);
    if (!created)
        return outcome;
    // Takes over the descriptor, so each return below closes it.
    const Fd folder(created->fd);

    if (!writeNewFile(folder.fd, QStringLiteral("Info.txt"), infoText(permissionTrusted, now), true, &outcome.error))
        return outcome;
    // Info.txt has just been written and is the first file.
    int count = 1;

    // A store that does not exist is passed over without a message; one that exists but cannot be
    // copied is logged and not counted.
    for (const QString &source : {libraryFile, sessionsFile}) {
        if (QFileInfo::exists(source) && copyStoreFile(folder.fd, source))
            ++count;
    }

    if (sources.preferences) {
        // Written as the program stores them.
        if (!writeNewFile(folder.fd, QStringLiteral("preferences.json"),
                QJsonDocument(*sources.preferences).toJson(QJsonDocument::Indented), false, &outcome.error)) {
            return outcome;
        }
        ++count;
    }

    const LogCollection log = collectLog(folder.fd, readLog, now);
    // Asks the folder and not log.ok, so the count reflects what is really there.
    if (existsIn(folder.fd, logFileName))
        ++count;

    // Reads, for example, "4 files, 12 KB — 35 log lines".
    const QString summary = QStringLiteral("%1 file%2, %3 — %4")
                                .arg(count)
                                .arg(count == 1 ? QString() : QStringLiteral("s"))
                                .arg(formatByteCount(folderSize(created->path)))
                                .arg(log.ok ? log.summary : QStringLiteral("log query unavailable"));
    Log::app().info(QStringLiteral("Exported diagnostics to %1").arg(created->path));
    outcome.result = ExportResult{QUrl::fromLocalFile(created->path), summary};
    return outcome;
}

// The worker captures its arguments by value, because the caller's references may be gone by the
// time it runs. done is called later from the event loop, not from within this call.
void exportDiagnosticsInBackground(QObject *context, const QString &destination, const QString &libraryFile,
    const QString &sessionsFile, bool permissionTrusted, const QJsonObject &preferences,
    std::function<void(const ExportOutcome &)> done)
{
    ExportSources sources;
    // Empty preferences are left unset, so the export writes no preferences.json instead of one
    // holding an empty object.
    if (!preferences.isEmpty())
        sources.preferences = preferences;
    const QPointer<QObject> guard(context);
    QThreadPool::globalInstance()->start([=]() {
        const ExportOutcome outcome
            = exportDiagnostics(destination, libraryFile, sessionsFile, permissionTrusted, sources);
        // The application object outlives the pool (it waits for the pool when it goes), and
        // the guard is read on the main thread only.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, done, outcome]() {
                // If the context object was destroyed during the export, done is skipped; the
                // exported folder stays.
                if (guard)
                    done(outcome);
            },
            Qt::QueuedConnection);
    });
}

// The system can name a desktop folder that does not exist, so it is checked before use, with the
// home folder as the fallback.
QString defaultExportFolder()
{
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (!desktop.isEmpty() && QFileInfo(desktop).isDir())
        return desktop;
    return QDir::homePath();
}

QString shortVersion()
{
    const QString version = QStringLiteral(PANELOOM_VERSION);
    return version.isEmpty() ? QStringLiteral("0.0.0") : version;
}

QString build()
{
    const QString number = QStringLiteral(PANELOOM_BUILD_NUMBER);
    return number.isEmpty() ? QStringLiteral("0") : number;
}

QUrl documentationURL()
{
    return QUrl(QStringLiteral(PANELOOM_DOCUMENTATION_URL));
}

// The build setting names the tracker's new-issue page; the tracker itself is its parent.
QUrl issuesURL()
{
    QUrl url(QStringLiteral(PANELOOM_ISSUE_TRACKER_URL));
    QString path = url.path();
    // Trailing slashes go first so that "/issues/new/" is recognised as well as "/issues/new";
    // both become "/issues". A path with another ending leaves the URL as configured, since
    // setPath is not called.
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    if (path.endsWith(QLatin1String("/new")))
        url.setPath(path.left(path.size() - 4));
    return url;
}

QUrl newIssueURL(const QString &templateName, const QString &titlePrefix)
{
    // Kept apart from the URL being built, so there is a plain link to return if the filled-in one
    // turns out invalid.
    const QUrl base = issuesURL();
    QUrl url = base;
    QString path = url.path();
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    url.setPath(path + QStringLiteral("new"));

    const QString body
        = QStringLiteral("<!-- Auto-filled by Paneloom. Edit freely; the fields below help us reproduce. -->\n\n"
                         "**Version:** %1 (%2)\n"
                         "**OS:** %3\n\n")
              .arg(shortVersion(), build(), operatingSystemVersion());
    // Every reserved character is encoded, '+' and '&' included, so the tracker reads the
    // values exactly as given.
    const auto encode = [](const QString &value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); };
    // All three values go in with one arg call. Encoded text contains sequences such as %3A for a
    // colon, which a chained call would take for the placeholder %3. StrictMode makes Qt reject a
    // malformed query instead of repairing it.
    url.setQuery(
        QStringLiteral("template=%1&title=%2&body=%3").arg(encode(templateName), encode(titlePrefix), encode(body)),
        QUrl::StrictMode);
    return url.isValid() ? url : base;
}

QString operatingSystemVersion()
{
    return QStringLiteral("%1, %2 %3")
        .arg(QSysInfo::prettyProductName(), QSysInfo::kernelType(), QSysInfo::kernelVersion());
}

QString hardwareModel()
{
    // Linux offers the firmware's product name here. A machine without this entry is reported as
    // "unknown".
    QFile file(QStringLiteral("/sys/class/dmi/id/product_name"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("unknown");
    const QString model = QString::fromUtf8(file.read(256)).trimmed();
    return model.isEmpty() ? QStringLiteral("unknown") : model;
}

// Uses decimal units with a factor of 1000: 1234567 bytes are 1.234567 MB, rounded to one decimal
// and shown as "1.2 MB".
QString formatByteCount(qint64 bytes)
{
    if (bytes == 0)
        return QStringLiteral("Zero KB");
    if (bytes < 1000)
        return bytes == 1 ? QStringLiteral("1 byte") : QStringLiteral("%1 bytes").arg(bytes);
    struct Unit
    {
        const char *name;
        double size;
        // The most digits shown after the point; trailing zeros are cut below.
        int decimals;
    };
    static const Unit units[] = {{"KB", 1e3, 0}, {"MB", 1e6, 1}, {"GB", 1e9, 2}, {"TB", 1e12, 2}, {"PB", 1e15, 2}};
    const double value = double(bytes);
    // 999600 bytes round to 1000 KB, so the loop goes on to MB, where 0.9996 rounds to 1 and gives
    // "1 MB". Every round divides the original count, so rounding does not add up. The last unit
    // accepts whatever is left.
    for (std::size_t i = 0; i < std::size(units); ++i) {
        const Unit &unit = units[i];
        const double scaled = value / unit.size;
        const double factor = std::pow(10.0, unit.decimals);
        const double rounded = std::round(scaled * factor) / factor;
        // Rounding up to 1000 of one unit reads as 1 of the next.
        if (rounded < 1000.0 || i + 1 == std::size(units)) {
            QString number = QString::number(rounded, 'f', unit.decimals);
            // Zeros are cut only behind a decimal point: "12.0" becomes "12", but "120" must not
            // become "12".
            if (number.contains(QLatin1Char('.'))) {
                while (number.endsWith(QLatin1Char('0')))
                    number.chop(1);
                if (number.endsWith(QLatin1Char('.')))
                    number.chop(1);
            }
            return QStringLiteral("%1 %2").arg(number, QLatin1String(unit.name));
        }
    }
    // Not reached, since the last unit returns in any case.
    return {};
}

} // namespace Diagnostics
