// Global hot keys against a real X server: Xvfb with openbox, keys typed with xdotool.

#include "Hotkeys/HotkeyBindings.h"
#include "Hotkeys/HotkeyManager.h"
#include "Hotkeys/KeyCodeMap.h"
#include "Logging/LogStore.h"
#include "Platform/Scheduler.h"
#include "Platform/X11/X11HotkeyBackend.h"
#include "Settings/UserDefaults.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon.h>
// The XKB protocol header names a member "explicit".
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A child process stopped by its pid when the object goes: SIGTERM, SIGKILL after a grace
// period, always reaped.
class Child
{
public:
    // `keepFd` stays open in the child. Output goes to /dev/null.
    static std::unique_ptr<Child> start(const QStringList &argv, const QByteArray &display, int keepFd = -1)
    {
        // The QByteArrays own the text that the bare char pointers in argp refer to, and envp
        // leans on env in the same way, so both owners have to outlive the exec. Everything is
        // built before the fork because the child of a process with several threads may not
        // allocate memory.
        std::vector<QByteArray> args;
        for (const QString &arg : argv)
            args.push_back(arg.toLocal8Bit());
        std::vector<char *> argp;
        for (QByteArray &arg : args)
            argp.push_back(arg.data());
        argp.push_back(nullptr);
        // Any inherited DISPLAY is dropped first. With an empty `display` the child then sees none
        // at all, as Xvfb does here, and otherwise it sees exactly the one given.
        std::vector<QByteArray> env;
        for (char **entry = environ; *entry; ++entry) {
            if (qstrncmp(*entry, "DISPLAY=", 8) != 0)
                env.emplace_back(*entry);
        }
        if (!display.isEmpty())
            env.push_back("DISPLAY=" + display);
        std::vector<char *> envp;
        for (QByteArray &entry : env)
            envp.push_back(entry.data());
        envp.push_back(nullptr);

        const pid_t pid = fork();
        if (pid < 0)
            return nullptr;
        if (pid == 0) {
            const int null = open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
            // The pipe ends are made close-on-exec. Clearing the flag after the fork changes the
            // child's descriptor alone, so the parent's copy still stays out of programs started
            // later.
            if (keepFd >= 0)
                fcntl(keepFd, F_SETFD, 0);
            // execvpe comes back only when it failed. _exit then ends the copy without running the
            // test program's exit handlers or flushing its buffers a second time. The parent holds
            // a Child even so, and notices the failure when the process turns out to have ended.
            execvpe(argp[0], argp.data(), envp.data());
            _exit(127);
        }
        return std::unique_ptr<Child>(new Child(pid));
    }

    ~Child() { stop(); }

    void stop()
    {
        // A second call does nothing, because the first one leaves -1 here. That lets XServer stop
        // its children in a chosen order before their own destructors run.
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGTERM);
        const QDeadlineTimer deadline(3000);
        // waitpid answers 0 while the child is still running. Its pid (now reaped) or -1 (nothing
        // to wait for) both end the loop.
        while (waitpid(m_pid, nullptr, WNOHANG) == 0) {
            if (deadline.hasExpired()) {
                kill(m_pid, SIGKILL);
                waitpid(m_pid, nullptr, 0);
                break;
            }
            usleep(10000);
        }
        m_pid = -1;
    }

    // An ended child gives its pid on the first call and -1 on a repeated one, and both count as
    // not running.
    bool isRunning() const { return m_pid > 0 && waitpid(m_pid, nullptr, WNOHANG) == 0; }

private:
    explicit Child(pid_t pid)
        : m_pid(pid)
    {
    }
    pid_t m_pid;
};

// Xvfb on a display number it picks itself (no TCP) and openbox without key bindings, so the
// only grabs on the server are the ones a test makes.
class XServer
{
public:
    // Brings up Xvfb, learns its display number through a pipe, then starts openbox on that
    // display and waits until it manages the screen. On false, `error` says which step failed, and
    // whatever was started is stopped by the destructor.
    bool start(QString *error)
    {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) {
            *error = QStringLiteral("pipe failed");
            return false;
        }
        m_xvfb = Child::start({QStringLiteral("Xvfb"), QStringLiteral("-displayfd"), QString::number(fds[1]),
                               QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-screen"),
                               QStringLiteral("0"), QStringLiteral("1280x800x24")},
                              QByteArray(), fds[1]);
        // Xvfb now holds the last write end. If it dies, read() returns 0 and the loop below stops
        // at once instead of using up its 15 seconds.
        close(fds[1]);
        QByteArray number;
        const QDeadlineTimer deadline(15000);
        // The number can arrive in pieces, so the newline marks its end: "99\n" is complete and
        // becomes the display ":99", while a bare "9" could still be half of it.
        while (!number.endsWith('\n') && !deadline.hasExpired()) {
            pollfd readable{fds[0], POLLIN, 0};
            // The short poll brings the loop back to its deadline ten times a second even when
            // Xvfb writes nothing.
            if (poll(&readable, 1, 100) <= 0)
                continue;
            char buffer[16];
            const ssize_t got = read(fds[0], buffer, sizeof buffer);
            if (got <= 0)
                break;
            number.append(buffer, got);
        }
        close(fds[0]);
        if (!m_xvfb || !number.endsWith('\n')) {
            *error = QStringLiteral("Xvfb did not start");
            return false;
        }
        m_display = ":" + number.trimmed();

        if (!m_config.isValid()) {
            *error = QStringLiteral("no temporary folder");
            return false;
        }
        const QString rc = m_config.filePath(QStringLiteral("rc.xml"));
        QFile file(rc);
        if (!file.open(QIODevice::WriteOnly)
            || file.write("<?xml version=\"1.0\"?>\n<openbox_config xmlns=\"http://openbox.org/3.4/rc\">"
                          "<keyboard></keyboard><mouse></mouse></openbox_config>\n")
                   < 0) {
            *error = QStringLiteral("could not write the openbox configuration");
            return false;
        }
        // Closing flushes the text to disk, which has to happen before openbox opens the file.
        file.close();
        m_openbox = Child::start({QStringLiteral("openbox"), QStringLiteral("--config-file"), rc}, m_display);
        // The null check has to come first, since waitForWindowManager uses m_openbox without
        // checking it.
        if (!m_openbox || !waitForWindowManager()) {
            *error = QStringLiteral("openbox did not start on %1").arg(QString::fromLatin1(m_display));
            return false;
        }
        return true;
    }

    // The window manager is a client of the server, so it goes first. Stopping both here also
    // keeps the configuration folder in place until they are gone: m_config is declared last and
    // would otherwise be destroyed before either process.
    ~XServer()
    {
        if (m_openbox)
            m_openbox->stop();
        if (m_xvfb)
            m_xvfb->stop();
    }

    const QByteArray &display() const { return m_display; }

    // Runs an X tool against this server; its exit code.
    int run(const QStringList &argv, QString *output = nullptr) const
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(m_display));
        process.setProcessEnvironment(environment);
        process.start(argv.first(), argv.mid(1));
        // A tool that cannot be started also ends up here, so -1 covers not started, too slow and,
        // below, crashed. A caller that compares with 0 catches them all.
        if (!process.waitForFinished(15000)) {
            process.kill();
            process.waitForFinished();
            return -1;
        }
        if (output)
            *output = QString::fromLocal8Bit(process.readAllStandardOutput());
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

private:
    // A window manager announces itself by setting this property on the root window. xprop can
    // exit with 0 when the property is missing, so its text is checked as well as its exit code.
    bool waitForWindowManager()
    {
        const QDeadlineTimer deadline(15000);
        while (!deadline.hasExpired()) {
            if (!m_openbox->isRunning())
                return false;
            QString out;
            if (run({QStringLiteral("xprop"), QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")}, &out)
                    == 0
                && out.contains(QStringLiteral("window id")))
                return true;
            QThread::msleep(50);
        }
        return false;
    }

    std::unique_ptr<Child> m_xvfb;
    std::unique_ptr<Child> m_openbox;
    QByteArray m_display;
    QTemporaryDir m_config;
};

// Another X client of the same server, holding grabs of its own.
class OtherClient
{
public:
    explicit OtherClient(const QByteArray &display)
        : m_connection(xcb_connect(display.constData(), nullptr))
    {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }
    ~OtherClient() { xcb_disconnect(m_connection); }

    // Locks the keyboard group (the active layout), as a layout switcher does.
    bool lockGroup(std::uint8_t group)
    {
        // The server refuses other XKB requests from a client that has not announced its use of
        // the extension first, so this has to precede the lock. The reply itself is not needed.
        std::free(xcb_xkb_use_extension_reply(m_connection, xcb_xkb_use_extension(m_connection, 1, 0), nullptr));
        xcb_generic_error_t *error = xcb_request_check(
            m_connection, xcb_xkb_latch_lock_state_checked(m_connection, XCB_XKB_ID_USE_CORE_KBD, 0, 0, 1, group, 0, 0, 0));
        std::free(error);
        return !error;
    }

    // The X error code of the grab, 0 when it succeeded.
    int grab(std::uint32_t keycode, std::uint16_t modifiers)
    {
        // xcb_request_check waits for the server's verdict, so the grab is in place, or refused,
        // before another client makes its next request.
        xcb_generic_error_t *error = xcb_request_check(
            m_connection, xcb_grab_key_checked(m_connection, 1, m_root, modifiers, xcb_keycode_t(keycode),
                                               XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        const int code = error ? error->error_code : 0;
        std::free(error);
        return code;
    }

private:
    xcb_connection_t *m_connection;
    xcb_window_t m_root;
};

// qWait runs the Qt event loop between the checks, so work queued in this process can go on while
// the test waits; a plain sleep would hold it up. The condition is tried before the clock is read,
// so it gets one last look after the final wait.
bool waitUntil(const std::function<bool()> &condition, std::chrono::milliseconds timeout = 5s)
{
    const QDeadlineTimer deadline(timeout);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(10);
    }
    return true;
}

// Gives each test a server, window manager, backend and manager of its own, and collects the
// dispatched actions. The manager is built but not started: a test calls start() itself, after it
// has set up the layout or the competing grabs it needs.
class HotkeysE2E : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        // A failed assertion here skips the test body, but TearDown still runs, so it has to cope
        // with a backend and manager that were never made.
        ASSERT_TRUE(x.start(&error)) << error.toStdString();
        backend = std::make_unique<X11HotkeyBackend>(x.display());
        ASSERT_TRUE(backend->isConnected());
        manager = std::make_unique<HotkeyManager>(bindings, *backend, scheduler);
        // Both handlers fill the same list, so its size counts every dispatch, whichever kind of
        // action it was.
        manager->windowActionHandler = [this](const HotkeyAction &action) { dispatched.push_back(action); };
        manager->appActionHandler = [this](const HotkeyAction &action) { dispatched.push_back(action); };
    }

    void TearDown() override
    {
        // Some tests hand KeyCodeMap the address of the backend's layout, so it is withdrawn while
        // the backend still exists. The manager was given a reference to the backend and therefore
        // goes before it.
        KeyCodeMap::setKeyboardLayout(nullptr);
        manager.reset();
        backend.reset();
    }

    int countOf(const HotkeyAction &action) const { return int(std::count(dispatched.begin(), dispatched.end(), action)); }

    // Types the chord and waits until one dispatch arrives, then a little longer for any more.
    void type(const char *keys)
    {
        // Growth is measured from here, so a test may type several times without clearing the
        // list. A wait that runs out is not reported here; the caller's count shows the missing
        // dispatch.
        const std::size_t before = dispatched.size();
        ASSERT_EQ(x.run({QStringLiteral("xdotool"), QStringLiteral("key"), QString::fromLatin1(keys)}), 0);
        waitUntil([&] { return dispatched.size() > before; });
        QTest::qWait(200);
    }

    // Reads the indicator out of the report of `xset q`. In "Num Lock:    on" the text after the
    // colon is trimmed and starts with "on"; a name that is not there counts as off.
    bool lockIsOn(const QString &name) const
    {
        QString out;
        x.run({QStringLiteral("xset"), QStringLiteral("q")}, &out);
        const qsizetype at = out.indexOf(name + QLatin1Char(':'));
        return at >= 0 && out.mid(at + name.size() + 1).trimmed().startsWith(QLatin1String("on"));
    }

    // Declared first and so destroyed last: the server outlives everything that connects to it.
    XServer x;
    UserDefaults defaults{QString()};
    HotkeyBindings bindings{defaults};
    QtScheduler scheduler;
    std::unique_ptr<X11HotkeyBackend> backend;
    std::unique_ptr<HotkeyManager> manager;
    std::vector<HotkeyAction> dispatched;
};

const HotkeyAction zone1 = HotkeyAction::moveToZone(1);

} // namespace

TEST_F(HotkeysE2E, DefaultChordDispatchesOnceWhateverTheLockKeys)
{
    manager->start();
    EXPECT_EQ(manager->registered().size(), 32u);
    // The last case sets two locks at once and leaves `lock` null, because only one name can be
    // checked; each of the two has been checked alone by then.
    const struct
    {
        const char *toggle; // typed before the chord, and again after it to undo
        const char *lock;
    } cases[] = {{nullptr, nullptr}, {"Num_Lock", "Num Lock"}, {"Caps_Lock", "Caps Lock"}, {"Num_Lock Caps_Lock", nullptr}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.toggle ? c.toggle : "no lock");
        const QStringList toggles = c.toggle ? QString::fromLatin1(c.toggle).split(u' ') : QStringList();
        for (const QString &key : toggles)
            ASSERT_EQ(x.run({QStringLiteral("xdotool"), QStringLiteral("key"), key}), 0);
        if (c.lock) {
            // Without this check a toggle that had no effect would let the case pass without
            // testing the lock.
            ASSERT_TRUE(lockIsOn(QString::fromLatin1(c.lock)));
        }
        dispatched.clear();
        type("ctrl+alt+1");
        EXPECT_EQ(countOf(zone1), 1);
        EXPECT_EQ(dispatched.size(), 1u);
        for (const QString &key : toggles)
            ASSERT_EQ(x.run({QStringLiteral("xdotool"), QStringLiteral("key"), key}), 0);
    }
}

TEST_F(HotkeysE2E, HoldingAChordActsOnce)
{
    manager->start();
    // Repeats start after 200 ms and come 30 times a second, so the 1200 ms hold below leaves
    // about one second for them, roughly 30 repeats that must not dispatch.
    ASSERT_EQ(x.run({QStringLiteral("xset"), QStringLiteral("r"), QStringLiteral("rate"), QStringLiteral("200"),
                     QStringLiteral("30")}),
              0);
    // The server keeps the keys down after xdotool has exited, until the separate keyup releases
    // them.
    ASSERT_EQ(x.run({QStringLiteral("xdotool"), QStringLiteral("keydown"), QStringLiteral("ctrl+alt+1")}), 0);
    QTest::qWait(1200); // several repeat intervals
    ASSERT_EQ(x.run({QStringLiteral("xdotool"), QStringLiteral("keyup"), QStringLiteral("ctrl+alt+1")}), 0);
    QTest::qWait(200);
    EXPECT_EQ(countOf(zone1), 1);

    type("ctrl+alt+1"); // and the next press acts again
    // The list was not cleared, so this is one dispatch for the long hold and one for the new
    // press.
    EXPECT_EQ(countOf(zone1), 2);
}

TEST_F(HotkeysE2E, ChordOwnedByAnotherClientFailsAndTheOthersRegister)
{
    // Which modifier bits stand for Alt and NumLock depends on the server's keymap, so they are
    // asked for rather than assumed.
    const auto masks = backend->currentModifierMasks();
    const std::optional<std::uint32_t> key2 = backend->keyboardLayout().xKeycode(19);
    ASSERT_TRUE(key2);
    const auto controlAlt = std::uint16_t(XCB_MOD_MASK_CONTROL | masks.alt);
    // The other client owns only the NumLock variant, so ours fails half-way.
    OtherClient other(x.display());
    ASSERT_EQ(other.grab(*key2, controlAlt | masks.numLock), 0);

    // The log is shared by the whole process and may hold entries of earlier tests, so only those
    // after this count are examined.
    const qsizetype logBefore = LogStore::shared().entries(QDateTime::fromSecsSinceEpoch(0), 1000000).size();
    KeyCodeMap::setKeyboardLayout(&backend->keyboardLayout());
    manager->start();
    QStringList errors;
    const auto entries = LogStore::shared().entries(QDateTime::fromSecsSinceEpoch(0), 1000000);
    for (qsizetype i = logBefore; i < entries.size(); ++i) {
        if (entries[i].category == QLatin1String("Hotkeys") && entries[i].level == Log::Level::Error)
            errors.append(entries[i].message);
    }
    // One message for the whole chord is expected, not one for each lock variant. Error 10 is
    // BadAccess, the server's answer when another client already holds the same key and modifiers.
    EXPECT_EQ(errors, QStringList{QString::fromUtf8(
                          "Failed to register moveToZone.2 at ⌃⌥2 — X error 10. Chord likely owned by another process.")});
    // One fewer than the 32 of an undisturbed start.
    EXPECT_EQ(manager->registered().size(), 31u);

    // Nothing of the refused chord stayed grabbed: a third client can take the plain variant.
    OtherClient third(x.display());
    EXPECT_EQ(third.grab(*key2, controlAlt), 0);

    type("ctrl+alt+1");
    EXPECT_EQ(countOf(zone1), 1);
}

TEST_F(HotkeysE2E, KeyboardLayoutChangesFollowThrough)
{
    KeyCodeMap::setKeyboardLayout(&backend->keyboardLayout());
    manager->start();
    // The key code stands for a position on the keyboard, so the same hot key shows another letter
    // once the layout changes: German has Y where the US layout has Z.
    EXPECT_EQ(Hotkey(6, 0x1800).displayString(), QString::fromUtf8("⌃⌥Z"));
    ASSERT_EQ(x.run({QStringLiteral("setxkbmap"), QStringLiteral("-layout"), QStringLiteral("de")}), 0);
    EXPECT_TRUE(waitUntil([] { return Hotkey(6, 0x1800).displayString() == QString::fromUtf8("⌃⌥Y"); }));
    // German has ß on this key, and its upper case is two letters, so a key's label may be longer
    // than one character.
    EXPECT_EQ(Hotkey(27, 0).displayString(), QStringLiteral("SS"));

    // The hot keys are grabbed again on the new keymap.
    type("ctrl+alt+1");
    EXPECT_EQ(countOf(zone1), 1);
}

TEST_F(HotkeysE2E, GlyphsFollowTheActiveLayoutGroup)
{
    KeyCodeMap::setKeyboardLayout(&backend->keyboardLayout());
    ASSERT_EQ(x.run({QStringLiteral("setxkbmap"), QStringLiteral("-layout"), QStringLiteral("us,de")}),
              0);
    // Both layouts have to be loaded before a group is locked. Afterwards the keymap stays the
    // same, and a changed glyph can only come from the active group.
    ASSERT_TRUE(waitUntil([&] { return xkb_keymap_num_layouts(backend->keyboardLayout().keymap()) == 2; }));
    EXPECT_EQ(KeyCodeMap::glyph(6), "Z");
    OtherClient switcher(x.display());
    // Groups count from 0 in the order given to setxkbmap, so 0 is us and 1 is de.
    ASSERT_TRUE(switcher.lockGroup(1));
    EXPECT_TRUE(waitUntil([] { return KeyCodeMap::glyph(6) == "Y"; }));
    ASSERT_TRUE(switcher.lockGroup(0));
    EXPECT_TRUE(waitUntil([] { return KeyCodeMap::glyph(6) == "Z"; }));
}
