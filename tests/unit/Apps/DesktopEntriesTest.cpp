/*
 * Follows desktop entries from file to process: Exec lines are split into arguments, entry files
 * parsed and indexed, windows matched to entries, and programs launched from them. The parsing
 * cases pass strings in directly. The others write real files into two temporary data folders,
 * which the fixture makes visible through environment variables, so the files have to be written
 * before the index or the launcher looks for them. Refusals are checked as closely as successes,
 * because an id or Exec line that is wrongly accepted decides which program runs.
 */
#include "Apps/AppIdentity.h"
#include "Apps/AppLauncher.h"
#include "Apps/DesktopEntries.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

namespace {

// The two folders stand for the user's data and the system's. The user's ranks first, which the
// tests use to let one entry hide another of the same id.
class DesktopEntriesTest : public ::testing::Test
{
protected:
    QTemporaryDir home; // $XDG_DATA_HOME
    QTemporaryDir system; // the only entry of $XDG_DATA_DIRS

    // The environment is the process's: every case of the folder runs in it, so each variable
    // set here is put back as it was.
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    const QByteArray dataDirs = qgetenv("XDG_DATA_DIRS");
    // qgetenv() returns an empty array both for an unset and for an empty variable. The optional
    // keeps the two apart, so that TearDown() can unset LC_ALL again.
    const std::optional<QByteArray> language
        = qEnvironmentVariableIsSet("LC_ALL") ? std::optional(qgetenv("LC_ALL")) : std::nullopt;

    void SetUp() override
    {
        qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
        qputenv("XDG_DATA_DIRS", system.path().toLocal8Bit());
        qputenv("LC_ALL", "de_DE.UTF-8");
    }
    void TearDown() override
    {
        qputenv("XDG_DATA_HOME", dataHome);
        qputenv("XDG_DATA_DIRS", dataDirs);
        if (language)
            qputenv("LC_ALL", *language);
        else
            qunsetenv("LC_ALL");
    }

    // The relative path may name subfolders, as in kde/konsole.desktop, and they are created on
    // the way. The ASSERT leaves only this helper: the failure is recorded, but the calling test
    // goes on.
    static void write(const QTemporaryDir &root, const QString &relative, const QByteArray &contents)
    {
        const QString path = root.filePath(QStringLiteral("applications/") + relative);
        QDir().mkpath(QFileInfo(path).path());
        // The file is closed when it goes out of scope, so its contents are written out before a
        // test scans the folder.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }
    // The Exec line is the name in lower case, so "Konsole" gets Exec=konsole. Additional text is
    // appended after a line break and has to consist of whole lines.
    static QByteArray app(const QByteArray &name, const QByteArray &more = {})
    {
        return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + name.toLower() + "\n" + more;
    }
};

// Fills only the four properties an application is identified by; one left empty counts as not set
// by the window.
WindowInfo windowWith(QString instance, QString wmClass, QString gtk = {}, QString kde = {})
{
    WindowInfo info;
    info.wmClassInstance = std::move(instance);
    info.wmClassClass = std::move(wmClass);
    info.gtkApplicationId = std::move(gtk);
    info.kdeDesktopFile = std::move(kde);
    return info;
}

} // namespace

TEST(ExecTest, SplitsAsTheDesktopEntryFormatSays)
{
    struct Case
    {
        const char *exec; // general escapes already undone
        QStringList argv; // empty: refused
    };
    // A field code that is a whole argument disappears together with it, while one inside an
    // argument leaves the rest, so --file=%f becomes --file=. %% stands for one percent sign.
    // Backslash escapes are undone inside quotes, and an empty quoted string is kept as an
    // argument. An unknown code, a lone percent sign at the end, an open quote or a line without a
    // program refuses the whole line.
    const Case cases[] = {
        {"xlogo", {"xlogo"}},
        {"  editor   --new-window  ", {"editor", "--new-window"}},
        {"editor %U", {"editor"}},
        {"editor %f --flag %F %u %i %c %k %d %D %n %N %v %m", {"editor", "--flag"}},
        {"editor --file=%f", {"editor", "--file="}},
        {"\"/opt/My App/run\" --name \"two words\"", {"/opt/My App/run", "--name", "two words"}},
        {"run \"a \\\"quoted\\\" \\`tick\\` \\$HOME \\\\ end\"", {"run", "a \"quoted\" `tick` $HOME \\ end"}},
        {"run \"\"", {"run", ""}},
        {"run a\"b c\"d", {"run", "ab cd"}},
        {"run 100%%", {"run", "100%"}},
        {"run \"50%% off\"", {"run", "50% off"}},
        // No shell: its characters are plain arguments.
        {"run ; rm -rf ~ | tee $HOME 'x y'", {"run", ";", "rm", "-rf", "~", "|", "tee", "$HOME", "'x", "y'"}},
        {"run %x", {}},
        {"run 100%", {}},
        {"run \"open", {}},
        {"run \"ends in \\", {}},
        {"", {}},
        {"%U", {}},
        {"   ", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.exec);
        QString error;
        const auto argv = DesktopEntries::parseExec(QString::fromUtf8(c.exec), &error);
        if (c.argv.isEmpty()) {
            // The message is evaluated only when the check fails, which is when argv does hold a
            // value to join.
            EXPECT_FALSE(argv.has_value()) << argv->join(u'|').toStdString();
            EXPECT_FALSE(error.isEmpty());
        } else {
            ASSERT_TRUE(argv.has_value()) << error.toStdString();
            EXPECT_EQ(*argv, c.argv);
        }
    }
}

// An id must not be able to act as a path. The refused rows are the empty id, ids with a slash,
// one with two dots in a row and one that starts with a dot, while single dots and dashes inside
// are ordinary.
TEST(ExecTest, OnlyPlainIdsAreLookedUp)
{
    const struct
    {
        const char *id;
        bool valid;
    } cases[] = {
        {"org.gnome.Terminal", true},
        {"xlogo", true},
        {"kde-konsole", true},
        {"", false},
        {"../xlogo", false},
        {"a/b", false},
        {"/usr/bin/xlogo", false},
        {"a..b", false},
        {".hidden", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DesktopEntries::isValidId(QString::fromUtf8(c.id)), c.valid) << c.id;
}

TEST_F(DesktopEntriesTest, ParsesNamesFlagsAndEscapes)
{
    // Escapes are undone in two steps. The file holds four backslashes before dir; parse() makes
    // them two, and parseExec() makes those one inside the quotes. Likewise \s is already a space
    // when the line is split. The action group at the end has its own Name and Exec, which must
    // not replace those of the main group.
    const QByteArray contents = "# comment\n[Desktop Entry]\nType=Application\nName=Files\nName[de]=Dateien\n"
                                "Name[de_DE]=Dateien (DE)\nName[fr]=Fichiers\nIcon=system-file-manager\n"
                                "Exec=files \"C:\\\\\\\\dir\" \"--sep=\\s\"\nStartupWMClass=Files\nNoDisplay=true\n"
                                "[Desktop Action new]\nName=Other\nExec=other\n";
    struct Case
    {
        const char *locale;
        const char *name;
    };
    // The encoding is dropped from the locale, so de_DE.UTF-8 finds Name[de_DE]. de_AT@euro has no
    // exact match and falls back to the language alone, Name[de]. With no match at all, as for
    // ja_JP, the plain Name is used.
    for (const Case &c : {Case{"de_DE.UTF-8", "Dateien (DE)"}, Case{"de_AT@euro", "Dateien"}, Case{"fr_FR", "Fichiers"},
             Case{"", "Files"}, Case{"ja_JP", "Files"}}) {
        const auto entry = DesktopEntries::parse(contents, QStringLiteral("files"), QString::fromUtf8(c.locale));
        ASSERT_TRUE(entry.has_value());
        EXPECT_EQ(entry->name, QString::fromUtf8(c.name)) << c.locale;
    }
    const auto entry = DesktopEntries::parse(contents, QStringLiteral("files"), {});
    EXPECT_EQ(entry->icon, QStringLiteral("system-file-manager"));
    EXPECT_EQ(entry->startupWMClass, QStringLiteral("Files"));
    EXPECT_TRUE(entry->noDisplay);
    EXPECT_FALSE(entry->hidden);
    // Four backslashes in the file are one inside a quoted argument.
    EXPECT_EQ(*DesktopEntries::parseExec(entry->exec), (QStringList{"files", "C:\\dir", "--sep= "}));

    // Refused are another type, an entry without a name and keys outside the main group.
    EXPECT_FALSE(DesktopEntries::parse("[Desktop Entry]\nType=Link\nName=Web\n", "web", {}));
    EXPECT_FALSE(DesktopEntries::parse("[Desktop Entry]\nType=Application\n", "nameless", {}));
    EXPECT_FALSE(DesktopEntries::parse("Type=Application\nName=No group\n", "nogroup", {}));
    // A hidden entry is accepted without type or name, because the index needs it to mask an entry
    // of the same id in a later folder.
    EXPECT_TRUE(DesktopEntries::parse("[Desktop Entry]\nHidden=true\n", "gone", {})->hidden);
}

TEST_F(DesktopEntriesTest, TheIndexKeepsTheFirstDirectoryAndHonoursHidden)
{
    write(home, "editor.desktop", app("My Editor"));
    write(system, "editor.desktop", app("System Editor"));
    write(home, "viewer.desktop", "[Desktop Entry]\nHidden=true\n"); // the user deleted it
    write(system, "viewer.desktop", app("Viewer"));
    // A subfolder becomes part of the id, joined by a dash: kde/konsole.desktop is found as
    // kde-konsole.
    write(system, "kde/konsole.desktop", app("Konsole"));
    write(system, "notes.txt", "not an entry");
    // The folder's time stamp says when it last changed: an hour back, so that the entry added
    // below changes it however fast the test runs.
    const std::filesystem::path applications = home.filePath(QStringLiteral("applications")).toStdString();
    std::filesystem::last_write_time(applications, std::filesystem::last_write_time(applications) - std::chrono::hours(1));

    const DesktopEntryIndex &index = DesktopEntryIndex::shared();
    EXPECT_EQ(index.entry(QStringLiteral("editor"))->name, QStringLiteral("My Editor"));
    EXPECT_FALSE(index.entry(QStringLiteral("viewer")).has_value());
    EXPECT_EQ(index.entry(QStringLiteral("kde-konsole"))->name, QStringLiteral("Konsole"));
    // Joined to the folder as a path, this would lead back to the editor's own file, so finding
    // nothing shows that the id is refused.
    EXPECT_FALSE(index.entry(QStringLiteral("../applications/editor")).has_value());
    QStringList ids;
    for (const DesktopEntry &e : index.entries())
        ids << e.id;
    // The two editor files give one entry, the hidden viewer gives none although the system folder
    // has it, and notes.txt is passed over.
    EXPECT_EQ(ids, (QStringList{"editor", "kde-konsole"}));

    // A new entry is seen on the next look.
    write(home, "late.desktop", app("Late"));
    EXPECT_TRUE(DesktopEntryIndex::shared().entry(QStringLiteral("late")).has_value());
}

// Links that lead back up the tree (or to the folder itself) are followed to no folder already
// read: a dozen of them must not multiply the scan into thousands of folders read at start. A
// link to a folder read nowhere else still counts.
TEST_F(DesktopEntriesTest, EachRealFolderIsReadOnceHoweverManyLinksLeadToIt)
{
    write(home, "editor.desktop", app("Editor"));
    write(home, "kde/konsole.desktop", app("Konsole"));
    QTemporaryDir elsewhere;
    QDir().mkpath(elsewhere.filePath(QStringLiteral("tools")));
    {
        QFile tool(elsewhere.filePath(QStringLiteral("tools/tool.desktop")));
        ASSERT_TRUE(tool.open(QIODevice::WriteOnly));
        tool.write(app("Tool"));
    }
    const QString applications = home.filePath(QStringLiteral("applications"));
    // Each link leads back to the folder it lies in. Followed without a check,
    // loop0/loop1/editor.desktop and the like would give the same file ever new ids.
    for (int i = 0; i < 16; ++i)
        ASSERT_TRUE(QFile::link(applications, applications + QStringLiteral("/loop%1").arg(i)));
    ASSERT_TRUE(QFile::link(applications, applications + QStringLiteral("/kde/up")));
    // The id comes from the link's name and not from the target's: tool.desktop is listed as
    // more-tool, not tools-tool.
    ASSERT_TRUE(QFile::link(elsewhere.filePath(QStringLiteral("tools")), applications + QStringLiteral("/more")));

    QStringList ids;
    for (const DesktopEntry &e : DesktopEntryIndex::shared().entries())
        ids << e.id;
    EXPECT_EQ(ids, (QStringList{"editor", "kde-konsole", "more-tool"}));
}

TEST_F(DesktopEntriesTest, ResolvesApplicationIdsInOrder)
{
    write(system, "org.example.Term.desktop", app("Terminal", "StartupWMClass=XTerm\n"));
    write(system, "bytheinstance.desktop", app("By Instance", "StartupWMClass=oddname\n"));
    // Both entries claim the class Twin. Neither can be preferred, so the match by StartupWMClass
    // is given up and the class itself becomes the id.
    write(system, "twin-a.desktop", app("Twin A", "StartupWMClass=Twin\n"));
    write(system, "twin-b.desktop", app("Twin B", "StartupWMClass=Twin\n"));
    write(system, "xlogo.desktop", app("Logo"));
    write(system, "org.gnome.Maps.desktop", app("Maps"));
    // Built directly instead of through shared(), after the writes above, so it reads exactly
    // these folders.
    const DesktopEntryIndex index(DesktopEntries::applicationDirectories(), {});
    struct Case
    {
        const char *name;
        WindowInfo window;
        const char *id;
        const char *appName;
    };
    // The rows follow the order of the lookup, and several would match a later step as well. The
    // first window has the class XTerm, which belongs to org.example.Term, yet its GTK id wins. A
    // GTK id without an entry is still kept as the id, and only the name falls back to the class,
    // here X.
    const Case cases[] = {
        {"GTK application id first", windowWith("maps", "XTerm", "org.gnome.Maps"), "org.gnome.Maps", "Maps"},
        {"GTK id without an entry", windowWith("x", "X", "org.example.None"), "org.example.None", "X"},
        {"KDE desktop file, suffix dropped", windowWith("k", "K", {}, "org.gnome.Maps.desktop"), "org.gnome.Maps",
            "Maps"},
        {"StartupWMClass equals the class", windowWith("xterm", "XTerm"), "org.example.Term", "Terminal"},
        {"then the instance", windowWith("oddname", "Odd"), "bytheinstance", "By Instance"},
        {"two entries claim the class: not by StartupWMClass", windowWith("twin", "Twin"), "Twin", "Twin"},
        {"an id equal to the class ignoring case", windowWith("xlogo", "XLogo"), "xlogo", "Logo"},
        {"else the class itself", windowWith("foo", "Foo"), "Foo", "Foo"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Applications::Identity identity = AppIdentity::resolve(c.window, index);
        EXPECT_EQ(identity.appId, QString::fromUtf8(c.id));
        EXPECT_EQ(identity.name, QString::fromUtf8(c.appName));
    }
}

TEST_F(DesktopEntriesTest, LaunchesOnlyThroughDesktopEntriesWithoutAShell)
{
    // The space in the folder name makes the quotes in the Exec line matter: without them the path
    // would fall apart into two arguments.
    const QString out = home.filePath(QStringLiteral("out dir"));
    QDir().mkpath(out);
    // With a shell this would create one file "a" and run "touch" again; without one, touch gets
    // the two literal arguments.
    write(system, "toucher.desktop",
        "[Desktop Entry]\nType=Application\nName=Toucher\nExec=touch \"" + out.toUtf8() + "/a; touch b\" %U\n");
    // The entry exists, but %z is no known field code. The launcher therefore reports Failed and
    // not NotInstalled, which is kept for ids that lead to no entry.
    write(system, "broken.desktop", "[Desktop Entry]\nType=Application\nName=Broken\nExec=run %z\n");

    const struct
    {
        const char *id;
        AppLauncher::Outcome outcome;
    } cases[] = {
        {"../applications/toucher", AppLauncher::Outcome::NotInstalled},
        {"/usr/bin/touch", AppLauncher::Outcome::NotInstalled},
        {"missing", AppLauncher::Outcome::NotInstalled},
        {"broken", AppLauncher::Outcome::Failed},
    };
    for (const auto &c : cases) {
        const AppLauncher::Result result = AppLauncher::launch(QString::fromUtf8(c.id));
        EXPECT_EQ(result.outcome, c.outcome) << c.id;
        EXPECT_FALSE(result.error.isEmpty()) << c.id;
    }

    const AppLauncher::Result result = AppLauncher::launch(QStringLiteral("toucher"));
    ASSERT_EQ(result.outcome, AppLauncher::Outcome::Launched) << result.error.toStdString();
    const QString created = out + QStringLiteral("/a; touch b");
    // The launched shell may take a while on a busy machine.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(created); }, 30000));
    // Exactly one file may exist. The quoted text reaches touch as one argument with the semicolon
    // in it, and the %U adds nothing because no files are passed.
    EXPECT_EQ(QDir(out).entryList(QDir::Files), QStringList{QStringLiteral("a; touch b")});
}

// A relative program would run whatever lies in the folder Paneloom was started from.
TEST_F(DesktopEntriesTest, RunsOnlyAbsoluteProgramsOrProgramsOnPath)
{
    QTemporaryDir workdir;
    const QString marker = workdir.filePath(QStringLiteral("ran"));
    // Both scripts leave the same marker, so a single check at the end tells whether either of
    // them ever ran.
    for (const QString &name : {QStringLiteral("prog"), QStringLiteral("bin/prog")}) {
        const QString path = workdir.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile script(path);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\ntouch '" + marker.toUtf8() + "'\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // Three ways to reach a script in the working folder: by ./, by a subfolder and by the bare
    // name. The bare name becomes findable only through the relative PATH entry set further down.
    // The fourth entry is the counterpart that has to resolve.
    write(system, "dot.desktop", "[Desktop Entry]\nType=Application\nName=Dot\nExec=./prog\n");
    write(system, "sub.desktop", "[Desktop Entry]\nType=Application\nName=Sub\nExec=bin/prog %U\n");
    write(system, "bare.desktop", "[Desktop Entry]\nType=Application\nName=Bare\nExec=prog\n");
    write(system, "onpath.desktop", "[Desktop Entry]\nType=Application\nName=OnPath\nExec=true --flag\n");

    const QString previous = QDir::currentPath();
    const QByteArray path = qgetenv("PATH");
    ASSERT_TRUE(QDir::setCurrent(workdir.path()));
    qputenv("PATH", "bin:" + path); // a relative PATH entry is the working folder too
    for (const char *id : {"dot", "sub", "bare"}) {
        SCOPED_TRACE(id);
        // Only EXPECT checks follow in this loop. An ASSERT would leave the test before PATH and
        // the working folder are put back, and later tests would run with both changed.
        const AppLauncher::Result result = AppLauncher::launch(QString::fromUtf8(id));
        EXPECT_EQ(result.outcome, AppLauncher::Outcome::Failed);
        EXPECT_TRUE(result.error.contains(QLatin1String("neither an absolute path nor a program on PATH")))
            << result.error.toStdString();
    }
    // Has to be asked while PATH still begins with the relative entry. The result is checked only
    // after both settings are restored, since the ASSERT on it may end the test.
    const std::optional<QStringList> onPath = AppLauncher::commandLine(QStringLiteral("onpath"));
    qputenv("PATH", path);
    QDir::setCurrent(previous);

    ASSERT_TRUE(onPath.has_value());
    // The bare name true has been replaced by the full path of the program found, so what runs no
    // longer depends on the working folder.
    EXPECT_TRUE(QDir::isAbsolutePath(onPath->first())) << onPath->first().toStdString();
    EXPECT_TRUE(onPath->first().endsWith(QLatin1String("/true")));
    EXPECT_EQ(onPath->mid(1), QStringList{QStringLiteral("--flag")});
    EXPECT_FALSE(QFileInfo::exists(marker));
}
