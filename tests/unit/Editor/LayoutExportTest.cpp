/*
 * Checks how layouts leave the program as a JSON file: which file name is proposed, which layouts
 * go into the bundle, what lands on disk and what is refused. The file name and the bundle are
 * chosen from the same target, list and index, and the write then takes a path and a bundle and
 * gives back an error text or nothing. The tests work on the real file system, with temporary
 * folders for what may be written and /proc, /dev and /sys for what must be refused. The round
 * trip closes the loop by importing the exported file into the store it came from.
 */
#include "Editor/ExportDestination.h"
#include "Editor/LayoutExport.h"
#include "Editor/LayoutImport.h"
#include "Persistence/LayoutStore.h"
#include "support/TestFiles.h"
#include "support/TestText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Builds the smallest useful layout: one unnamed zone over the whole unit square, with auto-fill
// off. Both identities are fresh on each call, so two layouts made with the same name still
// differ.
Layout named(const QString &name)
{
    return Layout{QUuid::createUuid(), name, {Zone{QUuid::createUuid(), QRectF(0, 0, 1, 1), std::nullopt}}, false};
}

// Compares the stored bytes, not the values: 0.0 and -0.0 count as different, and a number that
// lost its last bit on the way through JSON is caught, with no tolerance to hide it.
bool bitEqual(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

TEST(LayoutExport, ProposedFileNames)
{
    struct Case
    {
        // None stands for no choice made, which the second case expects to give the same name as
        // exporting all.
        std::optional<ExportTarget> target;
        std::optional<QString> current; // the current layout's name; none without one
        const char *expected;
    };
    const Case cases[] = {
        {ExportTarget::all, QStringLiteral("Work"), "Paneloom Layouts"},
        {std::nullopt, QStringLiteral("Work"), "Paneloom Layouts"},
        {ExportTarget::selected, QStringLiteral("Work"), "Work"},
        {ExportTarget::selected, QStringLiteral(" a/b "), "a-b"},
        {ExportTarget::selected, QStringLiteral("\t/etc/passwd\t"), "-etc-passwd"},
        {ExportTarget::selected, QStringLiteral("   "), "Layout"},
        {ExportTarget::selected, QString(), "Layout"},
        {ExportTarget::selected, QStringLiteral("\nTwo\nlines "), "\nTwo\nlines"},
        {ExportTarget::selected, std::nullopt, "Layout"},
    };
    for (const Case &c : cases) {
        // The current layout is second, behind "Other", so a lookup that took the first layout
        // would give the wrong name. Without a current layout the list still holds two, and only
        // the index is missing.
        const QList<Layout> layouts{named(QStringLiteral("Other")), named(c.current.value_or(QStringLiteral("x")))};
        const std::optional<qsizetype> index = c.current ? std::optional<qsizetype>(1) : std::nullopt;
        EXPECT_EQ(text(LayoutExport::filename(c.target, layouts, index)), c.expected)
            << text(c.current.value_or(QStringLiteral("<none>")));
    }
    // An index the list no longer has counts as no current layout.
    EXPECT_EQ(text(LayoutExport::filename(ExportTarget::selected, {named(QStringLiteral("A"))}, 1)), "Layout");
}

TEST(LayoutExport, DocumentHoldsAllOrTheCurrentLayout)
{
    // Three layouts with the middle one current: picking the first or the last by mistake would
    // show.
    const QList<Layout> layouts{named(QStringLiteral("A")), named(QStringLiteral("B")), named(QStringLiteral("C"))};
    const LayoutBundle all = LayoutExport::document(ExportTarget::all, layouts, 1);
    EXPECT_EQ(all.version, 1);
    EXPECT_EQ(all.layouts, layouts);
    EXPECT_EQ(LayoutExport::document(std::nullopt, layouts, 1).layouts, layouts);

    const LayoutBundle selected = LayoutExport::document(ExportTarget::selected, layouts, 1);
    EXPECT_EQ(selected.version, 1);
    EXPECT_EQ(selected.layouts, QList<Layout>{layouts.at(1)});
    EXPECT_TRUE(LayoutExport::document(ExportTarget::selected, layouts, std::nullopt).layouts.isEmpty());
    // The valid indexes are 0 to 2, so 3 is the first one past the end and -1 the first before the
    // start. Both must give an empty bundle, not a failed lookup.
    EXPECT_TRUE(LayoutExport::document(ExportTarget::selected, layouts, 3).layouts.isEmpty());
    EXPECT_TRUE(LayoutExport::document(ExportTarget::selected, layouts, -1).layouts.isEmpty());
}

TEST(LayoutExport, WritesTheFileOrReportsWhyNot)
{
    QTemporaryDir dir;
    const LayoutBundle bundle{1, {named(QStringLiteral("A"))}};

    const QString path = dir.filePath(QStringLiteral("out.json"));
    // The result is the error text, so an empty optional means the file was written.
    ASSERT_FALSE(LayoutExport::write(path, bundle));
    EXPECT_EQ(TestFiles::read(path), bundle.encoded().value());

    // Replacing a file replaces it whole.
    QFile existing(path);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    // Far longer than the one-layout document. If the export wrote over the start without dropping
    // the rest, a tail of x would remain and the comparison below would fail.
    existing.write(QByteArray(100000, 'x'));
    // Closing flushes the buffered bytes; left open, they could reach the file after the export
    // and spoil its content.
    existing.close();
    ASSERT_FALSE(LayoutExport::write(path, bundle));
    EXPECT_EQ(TestFiles::read(path), bundle.encoded().value());

    // A folder no one may write to: /proc refuses even root; a folder without write permission
    // stops everyone else.
    QStringList readOnly{QStringLiteral("/proc")};
    // Root passes over permission bits, so a locked folder would not stop it and the case would
    // fail for the wrong reason.
    if (::geteuid() != 0) {
        const QString locked = dir.filePath(QStringLiteral("locked"));
        ASSERT_TRUE(QDir().mkpath(locked));
        // Reading and entering stay allowed, so the checks below can still list the folder and
        // look for the target. Creating a file in it is what fails.
        ASSERT_TRUE(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner));
        readOnly.append(locked);
    }
    for (const QString &folder : readOnly) {
        const QString target = folder + QStringLiteral("/Paneloom Layouts.json");
        const std::optional<QString> error = LayoutExport::write(target, bundle);
        ASSERT_TRUE(error) << text(folder);
        EXPECT_TRUE(error->startsWith(QLatin1String("Export failed: "))) << text(*error);
        // Longer than the prefix alone: a reason has to follow it.
        EXPECT_GT(error->size(), QStringLiteral("Export failed: ").size()) << text(*error);
        EXPECT_FALSE(QFileInfo::exists(target)) << text(folder);
        // Looks for leftovers too, not just the target. The stars on both sides and the hidden
        // flag also find a temporary file named after the target, with a dot in front or an ending
        // behind.
        EXPECT_TRUE(QDir(folder).entryList({QStringLiteral("*Paneloom*")}, QDir::AllEntries | QDir::Hidden).isEmpty());
    }

    // A layout that JSON cannot hold fails before anything is written.
    Layout broken = named(QStringLiteral("Broken"));
    // One bad number in an otherwise valid layout, so the message must lead to exactly that place:
    // layout 0, zone 0, its rectangle.
    broken.zones[0].rect.setWidth(std::numeric_limits<double>::infinity());
    const QString brokenPath = dir.filePath(QStringLiteral("broken.json"));
    const std::optional<QString> error = LayoutExport::write(brokenPath, LayoutBundle{1, {broken}});
    ASSERT_TRUE(error);
    EXPECT_EQ(text(*error),
        "Export failed: layouts[0].zones[0].rect: holds a number that is not finite (NaN or infinity), which JSON "
        "cannot represent");
    EXPECT_FALSE(QFileInfo::exists(brokenPath));
}

// What the export panel makes of a typed name, and what the export refuses: ".json" is added
// only where that makes a regular file in a folder the user may write; a device, a pipe, or a
// name among the system's devices and processes is kept as typed, and refused, also for root.
TEST(LayoutExport, TheSuffixIsAddedOnlyWhereItMakesAFileTheUserMayHave)
{
    QTemporaryDir dir;
    const QString notes = TestFiles::writeIn(QDir(dir.path()), QStringLiteral("notes"), "x");
    const QString pipe = dir.filePath(QStringLiteral("pipe"));
    // Nothing reads from this pipe, so a plain blocking open for writing would hang the test. The
    // refusal has to come from looking at what the path is, before opening it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    struct Case
    {
        QString typed;
        QString written;
        const char *refusal; // what the refusal says, or none
    };
    // The folder "new" does not exist yet and that row expects no refusal, so the export has to
    // create it. "notes" is an existing plain file, yet the suffix still goes on and the export
    // lands beside it.
    const Case cases[] = {
        {dir.filePath(QStringLiteral("Layouts")), dir.filePath(QStringLiteral("Layouts.json")), nullptr},
        {dir.filePath(QStringLiteral("Layouts.txt")), dir.filePath(QStringLiteral("Layouts.txt")), nullptr},
        {dir.filePath(QStringLiteral("new/Layouts")), dir.filePath(QStringLiteral("new/Layouts.json")), nullptr},
        {notes, notes + QStringLiteral(".json"), nullptr},
        {pipe, pipe, "is a named pipe"},
        {QStringLiteral("/dev/null"), QStringLiteral("/dev/null"), "is a device"},
        {QStringLiteral("/dev/paneloom-new"), QStringLiteral("/dev/paneloom-new"), "system's devices"},
        {QStringLiteral("/dev/shm/Layouts"), QStringLiteral("/dev/shm/Layouts"), "system's devices"},
        {QStringLiteral("/dev/Layouts.json"), QStringLiteral("/dev/Layouts.json"), "system's devices"},
        {QStringLiteral("/proc/Layouts"), QStringLiteral("/proc/Layouts"), "system's devices"},
        {QStringLiteral("/sys/kernel/Layouts"), QStringLiteral("/sys/kernel/Layouts"), "system's devices"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(text(c.typed));
        const QString written = ExportDestination::withSuffix(c.typed, QStringLiteral("json"));
        EXPECT_EQ(text(written), text(c.written));
        const std::optional<QString> refusal = ExportDestination::refusal(written);
        EXPECT_EQ(refusal.has_value(), c.refusal != nullptr) << text(refusal.value_or(QString()));
        // Reads the text only when both sides have one; a mismatch has already been reported by
        // the check above.
        if (c.refusal && refusal) {
            EXPECT_TRUE(refusal->contains(QLatin1String(c.refusal))) << text(*refusal);
        }
        // The export refuses the same, and writes nothing there.
        const std::optional<QString> error = LayoutExport::write(written, LayoutBundle{1, {named(QStringLiteral("A"))}});
        EXPECT_EQ(error.has_value(), c.refusal != nullptr);
    }
    // Root could create these files, so a returned error alone would not show that nothing was
    // left behind.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/dev/paneloom-new")));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/dev/shm/Layouts")));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/dev/Layouts.json")));
    struct stat info
    { };
    // Looks at the entry itself without following links. An export that had put a regular file in
    // the pipe's place would show here.
    ASSERT_EQ(::lstat(QFile::encodeName(pipe).constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

// Exporting a library and importing the file into it again adds copies that differ only in
// their identities, their names' suffixes and auto-fill.
TEST(LayoutExport, RoundTripThroughAFile)
{
    QTemporaryDir dir;
    LayoutStore store(dir.filePath(QStringLiteral("Paneloom/library.json")));
    const double third = 1.0 / 3.0;
    // Values picked to break a careless writer: a third has no exact decimal form,
    // 0.30000000000000004 needs 17 digits to stay apart from 0.3, and 1e-9 vanishes under fixed
    // rounding. The names carry quotes, both slashes, a line break and a character beyond 16 bits,
    // and the zones cover a given, an empty and an absent name.
    store.upsert(Layout{QUuid::createUuid(), QString::fromUtf8("Ströme \"quoted\" a/b\\c"),
        {Zone{QUuid::createUuid(), QRectF(2 * third, 0.1, third, 0.30000000000000004),
             QString::fromUtf8("Zweite\nZeile 🪟 </b>")},
            Zone{QUuid::createUuid(), QRectF(0, 0, third, 1), QString()},
            Zone{QUuid::createUuid(), QRectF(third, 0, third, 1e-9), std::nullopt}},
        true});
    // Taken before the import, which adds to the store; the checks below need the earlier state.
    const QList<Layout> original = store.layouts();

    const QString path = dir.filePath(LayoutExport::filename(ExportTarget::all, original, 0) + QStringLiteral(".json"));
    ASSERT_FALSE(LayoutExport::write(path, LayoutExport::document(ExportTarget::all, original, 0)));
    const LayoutImport::Result result = LayoutImport::importFile(path, store);
    ASSERT_TRUE(result.error.isEmpty()) << text(result.error);

    ASSERT_EQ(store.layouts().size(), 2 * original.size());
    EXPECT_EQ(store.layouts().mid(0, original.size()), original);
    for (qsizetype i = 0; i < original.size(); ++i) {
        const Layout &was = original.at(i);
        // Copies follow the originals in the same order: with 3 originals, the copy of number 1 is
        // at 3 + 1 = 4.
        const Layout &copy = store.layouts().at(original.size() + i);
        EXPECT_EQ(copy.name, was.name + QStringLiteral(" (2)"));
        EXPECT_NE(copy.id, was.id);
        EXPECT_FALSE(copy.autoFill);
        ASSERT_EQ(copy.zones.size(), was.zones.size());
        for (qsizetype z = 0; z < was.zones.size(); ++z) {
            const QRectF a = was.zones.at(z).rect, b = copy.zones.at(z).rect;
            EXPECT_TRUE(bitEqual(a.x(), b.x()) && bitEqual(a.y(), b.y()) && bitEqual(a.width(), b.width())
                && bitEqual(a.height(), b.height()))
                << text(was.name) << " zone " << z;
            // Compares optionals, so an empty name that came back as no name, or the reverse,
            // fails.
            EXPECT_EQ(copy.zones.at(z).name, was.zones.at(z).name);
            EXPECT_NE(copy.zones.at(z).id, was.zones.at(z).id);
        }
    }
}

// Who may read an exported file is the user's choice: a new file gets the mode their umask gives
// new files, and a file written over keeps its own mode, wider or narrower.
TEST(LayoutExport, KeepsTheUsersFileModes)
{
    struct Case
    {
        const char *what;
        mode_t umask;
        // The mode of a file already at the path, or none where the export creates it.
        std::optional<mode_t> existing;
        mode_t expected;
    };
    const Case cases[] = {
        {"a new file under umask 077", 077, std::nullopt, 0600},
        {"a new file under umask 022", 022, std::nullopt, 0644},
        {"a new file under umask 027", 027, std::nullopt, 0640},
        {"a private file under umask 022", 022, 0600, 0600},
        {"a private file under umask 077", 077, 0600, 0600},
        {"a shared file under umask 077", 077, 0644, 0644},
    };
    const LayoutBundle bundle{1, {named(QStringLiteral("A"))}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Paneloom Layouts.json"));
        if (c.existing) {
            TestFiles::write(path, "old");
            // Set explicitly because the mode of a newly created file passes through the umask,
            // while chmod gives exactly the bits asked for.
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), *c.existing), 0);
        }
        // The umask belongs to the whole process, so it is changed just around the export and put
        // back before the first assertion that could leave the test.
        const mode_t previous = ::umask(c.umask);
        const std::optional<QString> error = LayoutExport::write(path, bundle);
        ::umask(previous);
        ASSERT_FALSE(error) << text(*error);
        struct stat info
        { };
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
        // Drops the file type and keeps the permission bits. A new file starts from 0666 less the
        // umask: under 027 that is 0640, under 077 it is 0600.
        EXPECT_EQ(info.st_mode & 07777, c.expected);
        EXPECT_EQ(TestFiles::read(path), bundle.encoded().value());
    }
}
