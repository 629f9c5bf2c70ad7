/*
 * Finds, reads and indexes the desktop entries of the XDG application directories. A
 * DesktopEntryIndex walks its directories in order of precedence, derives an id from each file's
 * place below them, has parse() read the contents and keeps the first entry obtained for an id.
 * Hidden entries stay in the index so that they mask later ones, and the lookups filter them out.
 * shared() holds one index for the process and rebuilds it when the directories or the locale
 * change. parseExec() is separate: it splits an entry's Exec, already unescaped by parse(), into
 * arguments.
 */
#include "Apps/DesktopEntries.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// An unset variable and an empty one both give an empty string, so callers apply their defaults to
// either.
QString env(const char *name)
{
    return QString::fromLocal8Bit(qgetenv(name));
}

// The general escapes of string values: \s \n \t \r \\; any other backslash stays.
QString unescapeValue(const QString &value)
{
    // A left-to-right pass taking the backslash and its follower as a pair, so an escaped
    // backslash followed by n gives a backslash and the letter n, not a line break. A backslash at
    // the very end has no follower and is kept.
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c != u'\\' || i + 1 == value.size()) {
            out += c;
            continue;
        }
        const QChar next = value[i + 1];
        switch (next.unicode()) {
        case 's':
            out += u' ';
            break;
        case 'n':
            out += u'\n';
            break;
        case 't':
            out += u'\t';
            break;
        case 'r':
            out += u'\r';
            break;
        case '\\':
            out += u'\\';
            break;
        default:
            out += c;
            out += next;
            break;
        }
        ++i;
    }
    return out;
}

bool isTrue(const QString &value)
{
    return value.trimmed() == QLatin1String("true");
}

// Locale keys to try, best first: lang_COUNTRY@MODIFIER, lang_COUNTRY, lang@MODIFIER, lang.
QStringList localeCandidates(const QString &locale)
{
    // "de_AT.UTF-8@euro" loses the modifier "euro" first, then the encoding, leaving "de_AT"; the
    // result is de_AT@euro, de_AT, de@euro, de. The encoding plays no part in the match.
    QString rest = locale;
    QString modifier;
    if (const qsizetype at = rest.indexOf(u'@'); at >= 0) {
        modifier = rest.mid(at + 1);
        rest = rest.left(at);
    }
    if (const qsizetype dot = rest.indexOf(u'.'); dot >= 0)
        rest = rest.left(dot);
    QString lang = rest;
    QString country;
    if (const qsizetype underscore = rest.indexOf(u'_'); underscore >= 0) {
        lang = rest.left(underscore);
        country = rest.mid(underscore + 1);
    }
    QStringList result;
    // An empty locale gives no candidates, so parse() keeps the plain Name.
    if (lang.isEmpty())
        return result;
    if (!country.isEmpty() && !modifier.isEmpty())
        result << lang + u'_' + country + u'@' + modifier;
    if (!country.isEmpty())
        result << lang + u'_' + country;
    if (!modifier.isEmpty())
        result << lang + u'@' + modifier;
    result << lang;
    return result;
}

} // namespace

namespace DesktopEntries {

// The order is the precedence: the index keeps the first entry for an id, so the user's own folder
// comes before the system ones.
QStringList applicationDirectories()
{
    QString home = env("XDG_DATA_HOME");
    if (home.isEmpty())
        home = QDir::homePath() + QStringLiteral("/.local/share");
    QString dirs = env("XDG_DATA_DIRS");
    if (dirs.isEmpty())
        dirs = QStringLiteral("/usr/local/share:/usr/share");
    QStringList result{home + QStringLiteral("/applications")};
    for (const QString &dir : dirs.split(u':', Qt::SkipEmptyParts)) {
        const QString path = dir + QStringLiteral("/applications");
        if (!result.contains(path))
            result << path;
    }
    return result;
}

// The first variable that is set decides, even when it asks for no translation: LC_ALL=C with
// LANG=de_DE gives an empty locale, not German.
QString messagesLocale()
{
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = env(name);
        if (value.isEmpty())
            continue;
        if (value == QLatin1String("C") || value.startsWith(QLatin1String("C.")) || value == QLatin1String("POSIX"))
            return {};
        return value;
    }
    return {};
}

// Reads only the [Desktop Entry] group: groups before it are passed over and the next header after
// it ends the loop. Returns nothing if that group is missing, or if an entry that is not hidden
// has another Type or no name.
std::optional<DesktopEntry> parse(const QByteArray &contents, const QString &id, const QString &locale)
{
    const QStringList candidates = localeCandidates(locale);
    QHash<QString, QString> keys;
    bool inGroup = false;
    bool sawGroup = false;
    for (const QByteArray &rawLine : contents.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            // Only the first group may be the entry's own; later groups are actions and such.
            if (sawGroup && inGroup)
                break;
            inGroup = line == QLatin1String("[Desktop Entry]");
            sawGroup = sawGroup || inGroup;
            continue;
        }
        if (!inGroup)
            continue;
        // Skips lines without an equals sign and lines with nothing before it.
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        // Trimming comes before unescaping, so a space written as \s at either end of the value
        // survives.
        if (!keys.contains(key)) // the first of duplicated keys counts
            keys.insert(key, unescapeValue(line.mid(eq + 1).trimmed()));
    }
    if (!sawGroup)
        return std::nullopt;

    DesktopEntry entry;
    entry.id = id;
    entry.hidden = isTrue(keys.value(QStringLiteral("Hidden")));
    // A hidden entry needs neither Type nor Name: it has to be returned even without them, so that
    // it can mask an entry with the same id in a later directory.
    if (!entry.hidden) {
        if (keys.value(QStringLiteral("Type")) != QLatin1String("Application"))
            return std::nullopt;
        entry.name = keys.value(QStringLiteral("Name"));
        // The candidates run from most to least specific, so the first translation that is not
        // empty wins; failing all, the plain Name stays.
        for (const QString &candidate : candidates) {
            const auto it = keys.constFind(QStringLiteral("Name[%1]").arg(candidate));
            if (it != keys.constEnd() && !it->isEmpty()) {
                entry.name = *it;
                break;
            }
        }
        if (entry.name.isEmpty())
            return std::nullopt;
    }
    entry.icon = keys.value(QStringLiteral("Icon"));
    entry.exec = keys.value(QStringLiteral("Exec"));
    entry.startupWMClass = keys.value(QStringLiteral("StartupWMClass"));
    entry.noDisplay = isTrue(keys.value(QStringLiteral("NoDisplay")));
    return entry;
}

// Applied both when the index is filled and when it is queried, so an id shaped like a path or a
// hidden file name is neither stored nor looked up.
bool isValidId(const QString &id)
{
    return !id.isEmpty() && !id.contains(u'/') && !id.contains(QLatin1String("..")) && !id.contains(QChar(0))
        && !id.startsWith(u'.');
}

// Splits at blanks outside double quotes and drops field codes, as no files or URLs are passed:
// "prog --open=%f %U" gives "prog" and "--open=". Returns nothing, with a message, on an unclosed
// quote, an unknown code, a dangling % or a quoted backslash at the end. A returned list has a
// first element that is not empty.
std::optional<QStringList> parseExec(const QString &exec, QString *error)
{
    auto fail = [&](const QString &message) -> std::optional<QStringList> {
        if (error)
            *error = message;
        return std::nullopt;
    };
    QStringList argv;
    QString current;
    bool inToken = false; // something (text or quotes) makes this an argument
    bool onlyCodes = false; // the token so far is made of dropped field codes alone
    bool quoted = false;
    // A token made of field codes alone disappears, whereas a quoted empty string has onlyCodes
    // false and stays as an empty argument.
    auto endToken = [&] {
        if (inToken && !onlyCodes)
            argv << current;
        current.clear();
        inToken = false;
        onlyCodes = false;
    };
    auto addText = [&](QChar c) {
        current += c;
        inToken = true;
        onlyCodes = false;
    };
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quoted) {
            if (c == u'"') {
                quoted = false;
            } else if (c == u'\\') {
                if (i + 1 == exec.size())
                    return fail(QStringLiteral("a backslash ends the command"));
                const QChar next = exec[++i];
                // Within quotes a backslash escapes only these four characters and is otherwise
                // kept. This comes on top of unescapeValue(): four backslashes in the file reach
                // this point as two and end up as one.
                if (next == u'"' || next == u'`' || next == u'$' || next == u'\\')
                    current += next;
                else {
                    current += c;
                    current += next;
                }
            } else if (c == u'%') {
                if (i + 1 == exec.size())
                    return fail(QStringLiteral("a lone % ends the command"));
                const QChar code = exec[++i];
                if (code == u'%')
                    current += code;
                else if (!QStringLiteral("fFuUdDnNickvm").contains(code))
                    return fail(QStringLiteral("unknown field code %%1").arg(code));
            } else {
                current += c;
            }
            continue;
        }
        if (c == u' ' || c == u'\t' || c == u'\n') {
            endToken();
        } else if (c == u'"') {
            // Set at the opening quote, so that "" still counts as an argument. A quote may also
            // open in the middle of a token, whose text simply goes on.
            quoted = true;
            inToken = true;
            onlyCodes = false;
        } else if (c == u'%') {
            if (i + 1 == exec.size())
                return fail(QStringLiteral("a lone % ends the command"));
            const QChar code = exec[++i];
            if (code == u'%') {
                addText(code);
            } else if (QStringLiteral("fFuUdDnNickvm").contains(code)) {
                // Only a code that begins a token marks it as droppable. In "--file=%f" the token
                // already has text and is kept without the code; in "%fabc" the text that follows
                // clears the mark.
                if (!inToken) {
                    inToken = true;
                    onlyCodes = true;
                }
            } else {
                return fail(QStringLiteral("unknown field code %%1").arg(code));
            }
        } else {
            addText(c);
        }
    }
    if (quoted)
        return fail(QStringLiteral("a quoted argument is not closed"));
    endToken();
    if (argv.isEmpty() || argv.first().isEmpty())
        return fail(QStringLiteral("no program to run"));
    return argv;
}

} // namespace DesktopEntries

// The visited set is shared by all the directories, so a folder reachable from two of them is read
// only under the first.
DesktopEntryIndex::DesktopEntryIndex(const QStringList &directories, const QString &locale)
    : m_locale(locale)
{
    QSet<QString> visited;
    for (const QString &directory : directories)
        scan(directory, QString(), 0, visited);
}

// Subfolders become part of the id: kde/foo.desktop below an application directory gets the id
// "kde-foo", the prefix growing by one "name-" per level.
void DesktopEntryIndex::scan(const QString &directory, const QString &prefix, int depth, QSet<QString> &visited)
{
    // Deep enough for any real tree.
    if (depth > 4)
        return;
    // Each real folder is read once, however many links lead to it: links to a folder above
    // (or to itself) would otherwise multiply the work with every level.
    const QString real = QFileInfo(directory).canonicalFilePath();
    // The canonical path is empty for a folder that does not exist, which makes missing
    // application directories harmless.
    if (real.isEmpty() || visited.contains(real))
        return;
    visited.insert(real);
    const QDir dir(directory);
    // Sorting by name settles which file wins when two give the same id, as a/b.desktop and
    // a-b.desktop do.
    const QFileInfoList infos
        = dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Readable, QDir::Name);
    for (const QFileInfo &info : infos) {
        if (info.isDir()) {
            scan(info.filePath(), prefix + info.fileName() + u'-', depth + 1, visited);
            continue;
        }
        if (!info.fileName().endsWith(QLatin1String(".desktop")))
            continue;
        // 8 is the length of ".desktop".
        const QString id = prefix + info.fileName().chopped(8);
        // The first entry stored keeps the id, including a hidden one. A file that could not be
        // read or parsed was never stored, so a later directory may still supply that id.
        if (m_entries.contains(id) || !DesktopEntries::isValidId(id))
            continue;
        QFile file(info.filePath());
        // Desktop entries are small; a huge file is not one.
        if (info.size() > 1024 * 1024 || !file.open(QIODevice::ReadOnly))
            continue;
        if (auto entry = DesktopEntries::parse(file.readAll(), id, m_locale)) {
            entry->filePath = info.filePath();
            m_entries.insert(id, *entry);
        }
    }
}

// The reference is to the one cached index, whose contents a later call may replace; do not hold
// iterators into it across calls. The lookups return copies, which stay usable.
const DesktopEntryIndex &DesktopEntryIndex::shared()
{
    struct Cache
    {
        QStringList directories;
        QString locale;
        QList<QDateTime> modified;
        DesktopEntryIndex index;
        bool valid = false;
    };
    static Cache cache;
    const QStringList directories = DesktopEntries::applicationDirectories();
    const QString locale = DesktopEntries::messagesLocale();
    // Each call reads only the modification times of the application directories themselves; the
    // entries are read again only if one of the compared values differs.
    QList<QDateTime> modified;
    for (const QString &directory : directories)
        modified << QFileInfo(directory).lastModified();
    if (!cache.valid || cache.directories != directories || cache.locale != locale || cache.modified != modified) {
        cache.index = DesktopEntryIndex(directories, locale);
        cache.directories = directories;
        cache.locale = locale;
        cache.modified = modified;
        cache.valid = true;
    }
    return cache.index;
}

// A hidden entry is reported as absent, although it is in the index.
std::optional<DesktopEntry> DesktopEntryIndex::entry(const QString &id) const
{
    if (!DesktopEntries::isValidId(id))
        return std::nullopt;
    const auto it = m_entries.constFind(id);
    if (it == m_entries.constEnd() || it->hidden)
        return std::nullopt;
    return *it;
}

QList<DesktopEntry> DesktopEntryIndex::entries() const
{
    // Sorting by id gives callers a stable order, which the hash does not.
    QStringList ids = m_entries.keys();
    ids.sort();
    QList<DesktopEntry> result;
    for (const QString &id : std::as_const(ids)) {
        if (!m_entries[id].hidden)
            result << m_entries[id];
    }
    return result;
}

// Two visible entries with the same class are ambiguous and give no result. That also keeps the
// answer independent of the hash's iteration order, so the loop must not stop at its first match.
std::optional<DesktopEntry> DesktopEntryIndex::entryWithStartupWMClass(const QString &wmClass) const
{
    if (wmClass.isEmpty())
        return std::nullopt;
    std::optional<DesktopEntry> found;
    for (const DesktopEntry &entry : m_entries) {
        if (entry.hidden || entry.startupWMClass != wmClass)
            continue;
        if (found)
            return std::nullopt;
        found = entry;
    }
    return found;
}

// Ids that differ only in case can coexist in the index; as with the class lookup, more than one
// visible match yields nothing.
std::optional<DesktopEntry> DesktopEntryIndex::entryWithIdIgnoringCase(const QString &name) const
{
    if (name.isEmpty())
        return std::nullopt;
    std::optional<DesktopEntry> found;
    for (const DesktopEntry &entry : m_entries) {
        if (entry.hidden || entry.id.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (found)
            return std::nullopt;
        found = entry;
    }
    return found;
}
