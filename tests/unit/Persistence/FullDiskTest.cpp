/*
 * Fills a small tmpfs to the last byte and checks that the library, scene and settings stores
 * neither lose nor damage their files there. The test first lets the stores write their files and
 * notes the bytes, then fills the disk, opens the stores again, and tries saves and an export that
 * have to fail. At last it frees the room, saves once more and reads everything back. Each round
 * has its stores in a scope of its own, so they are gone before the next round opens the same
 * files. Where the mount fails, the test is skipped.
 */
#include "Editor/LayoutExport.h"
#include "Hotkeys/HotkeyBindings.h"
#include "Persistence/LayoutStore.h"
#include "Persistence/SessionStore.h"
#include "Settings/UserDefaults.h"
#include "StoreTestSupport.h"
#include "support/TestMessages.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

// A small file system of its own, so the test can fill it. Mounting needs root, as in CI.
class SmallFileSystem
{
public:
    // Mounts the tmpfs over the temporary folder. A failure is kept as text for error() rather
    // than reported here, so the test can skip with the reason.
    explicit SmallFileSystem(const char *size)
    {
        const QByteArray options = QByteArray("size=") + size + ",mode=0700";
        if (::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0, options.constData()) == 0)
            m_mounted = true;
        else
            m_error = QString::fromLocal8Bit(std::strerror(errno));
    }
    // Members are destroyed after this body, so the unmount comes before m_dir removes its folder,
    // which can't go while something is mounted on it. MNT_DETACH lets the unmount succeed even if
    // a file inside is still open.
    ~SmallFileSystem()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }

    bool mounted() const { return m_mounted; }
    const QString &error() const { return m_error; }
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Writes a filler file until the file system has no room left.
    void fill()
    {
        const int fd = ::open(
            QFile::encodeName(path(QStringLiteral("filler"))).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        const QByteArray block(4096, 'f');
        while (::write(fd, block.constData(), size_t(block.size())) > 0) { }
        // A block is refused when there is no room for it, and single bytes then use up whatever
        // is left, so that not even a one-byte write can succeed afterwards.
        const QByteArray byte(1, 'f');
        while (::write(fd, byte.constData(), 1) > 0) { }
        // errno still comes from the last one-byte write, as close has not run yet. Any other
        // error would mean that the loop ended before the disk was full.
        EXPECT_EQ(errno, ENOSPC);
        ::close(fd);
    }
    // Removing the filler gives its room back at once because fill() has closed it; a file still
    // open would keep its blocks.
    void free() { ASSERT_TRUE(QFile::remove(path(QStringLiteral("filler")))); }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_error;
};

// A file that can't be opened gives a marker instead of empty bytes, so a lost file is not
// mistaken for an emptied one.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Every name in the folders but the stores' lock files, which stay: no temporary may survive a
// failed save.
QStringList entries(const SmallFileSystem &fs)
{
    QStringList names;
    for (const QString &folder : {QStringLiteral("data"), QStringLiteral("config")}) {
        // entryList sorts by name unless told otherwise, so two listings can be compared directly.
        // Hidden and System widen it to dot files, dangling links and special files.
        for (const QString &name : QDir(fs.path(folder)).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
            if (!name.endsWith(QLatin1String(".lock")))
                names << folder + QLatin1Char('/') + name;
        }
    }
    return names;
}

// The number of zones sets how much the file grows. The layout gets a new id on each call, so
// upsert adds it instead of replacing an earlier one.
Layout bigLayout(int zones)
{
    Layout layout{QUuid::createUuid(), QStringLiteral("Many zones"), {}, false};
    for (int i = 0; i < zones; ++i)
        layout.zones.append(Zone{QUuid::createUuid(), QRectF(0, 0, 0.5, 0.5), QStringLiteral("zone %1").arg(i)});
    return layout;
}

// This has a new id on each call too, so the three Evening scenes below are three records.
WindowSession scene(const QString &name)
{
    CapturedWindow window;
    window.bundleID = QStringLiteral("org.example.Editor");
    window.appName = QStringLiteral("Editor");
    window.axRect = QRectF(10, 20, 800, 600);
    return WindowSession{QUuid::createUuid(), name, QDateTime::currentDateTimeUtc(), {window}, false};
}

} // namespace

// A full disk must leave every file as it was: the library, the scenes and the settings keep
// their bytes whether the program merely starts or saves changes, an export fails without
// leaving a partial file, no temporary is left behind,
// each store says once that it cannot save, and saving works again once there is room.
TEST(FullDisk, NothingTheUserMadeIsLost)
{
    TestMessages::expect(QStringLiteral("store"), QStringLiteral("LayoutStore save failed: cannot write"));
    TestMessages::expect(QStringLiteral("session"), QStringLiteral("SessionStore save failed: cannot write"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Cannot write the user defaults"));
    SmallFileSystem fs("256k");
    if (!fs.mounted())
        GTEST_SKIP() << "cannot mount a small tmpfs to fill (" << fs.error().toStdString()
                     << "); this test needs root, as in CI";
    const QString library = fs.path(QStringLiteral("data/library.json"));
    const QString scenes = fs.path(QStringLiteral("data/sessions.json"));
    const QString settings = fs.path(QStringLiteral("config/defaults.json"));
    {
        LayoutStore layouts(library);
        layouts.upsert(bigLayout(20));
        SessionStore sessions(scenes);
        sessions.upsert(scene(QStringLiteral("Morning")));
        UserDefaults defaults(settings);
        HotkeyBindings bindings(defaults);
        // This gives the settings file something to lose; the same hotkey is looked up again once
        // the disk is full.
        bindings.assign({0, 0x0300}, HotkeyAction::moveToZone(3));
    }
    const QByteArray libraryBytes = contents(library);
    const QByteArray scenesBytes = contents(scenes);
    const QByteArray settingsBytes = contents(settings);
    const QStringList names = entries(fs);
    // One file for each store. Without this check a file that was never written would compare
    // equal to itself later, as "<missing>" both times.
    ASSERT_EQ(names.size(), 3);

    fs.fill();
    const LogCursor log;
    {
        SCOPED_TRACE("starting on a full disk");
        LayoutStore layouts(library);
        SessionStore sessions(scenes);
        UserDefaults defaults(settings);
        HotkeyBindings bindings(defaults);
        EXPECT_EQ(bindings.hotkey(HotkeyAction::moveToZone(3)), Hotkey(0, 0x0300));
        EXPECT_EQ(contents(library), libraryBytes);
        EXPECT_EQ(contents(scenes), scenesBytes);
        EXPECT_EQ(contents(settings), settingsBytes);
        // Merely opening the store must not try to save, since a save on this disk would fail and
        // be logged.
        EXPECT_FALSE(log.contains(QStringLiteral("store"), Log::Level::Error, QStringLiteral("save failed")));
    }
    {
        SCOPED_TRACE("saving on a full disk");
        LayoutStore layouts(library);
        SessionStore sessions(scenes);
        UserDefaults defaults(settings);
        // Each failed save is told at once (the log says it once): none is taken for done.
        int reported = 0;
        const auto count = [&](const QString &why) {
            EXPECT_TRUE(why.startsWith(QLatin1String("cannot "))) << why.toStdString();
            ++reported;
        };
        QObject::connect(&layouts, &LayoutStore::saveFailed, &layouts, count);
        QObject::connect(&sessions, &SessionStore::saveFailed, &sessions, count);
        QObject::connect(&defaults, &UserDefaults::saveFailed, &defaults, count);
        for (int i = 0; i < 3; ++i) {
            // The layout stays in the store's memory though its save fails, and goes to disk with
            // the first save that succeeds.
            layouts.upsert(bigLayout(40));
            EXPECT_FALSE(sessions.upsert(scene(QStringLiteral("Evening %1").arg(i))));
            EXPECT_FALSE(defaults.set(QStringLiteral("note"), QString(2000, u'n')));
        }
        // Three rounds over three stores make nine reports. Fewer would mean a failed save passed
        // for done, more that one was told twice.
        EXPECT_EQ(reported, 3 * 3);
        const QString exported = fs.path(QStringLiteral("data/Layouts.json"));
        const std::optional<QString> exportError
            = LayoutExport::write(exported, LayoutBundle{1, {bigLayout(40), bigLayout(40)}});
        ASSERT_TRUE(exportError.has_value());
        EXPECT_TRUE(exportError->startsWith(QLatin1String("Export failed: ")));

        EXPECT_EQ(contents(library), libraryBytes);
        EXPECT_EQ(contents(scenes), scenesBytes);
        EXPECT_EQ(contents(settings), settingsBytes);
        // The same three names as before the disk was full, so neither Layouts.json nor a
        // temporary remains.
        EXPECT_EQ(entries(fs), names);
        EXPECT_TRUE(
            log.contains(QStringLiteral("store"), Log::Level::Error, QStringLiteral("LayoutStore save failed")));
        EXPECT_TRUE(
            log.contains(QStringLiteral("session"), Log::Level::Error, QStringLiteral("SessionStore save failed")));
        EXPECT_TRUE(
            log.contains(QStringLiteral("app"), Log::Level::Error, QStringLiteral("Cannot write the user defaults")));

        // From here one save for each store must succeed, and it writes what memory holds,
        // including the changes whose saves failed.
        fs.free();
        layouts.upsert(bigLayout(40));
        EXPECT_TRUE(sessions.upsert(scene(QStringLiteral("Night"))));
        EXPECT_TRUE(defaults.set(QStringLiteral("note"), QStringLiteral("room again")));
    }
    LayoutStore layouts(library);
    // The four default layouts, one from the first round, three whose saves failed and one saved
    // after room was made: nine, read back by a new store.
    EXPECT_EQ(layouts.layouts().size(), 4 + 1 + 3 + 1);
    SessionStore sessions(scenes);
    // Morning, the three Evening scenes and Night make five.
    EXPECT_EQ(sessions.sessions().size(), 1 + 3 + 1);
    UserDefaults defaults(settings);
    EXPECT_EQ(defaults.stringValue(QStringLiteral("note")), QStringLiteral("room again"));
}
