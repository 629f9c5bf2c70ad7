// Global hot keys against a real X server: Xvfb with openbox, keys typed with xdotool.

#include "Hotkeys/HotkeyBindings.h"
#include "Hotkeys/HotkeyManager.h"
#include "Hotkeys/KeyCodeMap.h"
#include "Platform/Scheduler.h"
#include "Platform/X11/X11HotkeyBackend.h"
#include "support/LogCursor.h"
#include "support/ScopedBackendChange.h"
#include "Settings/UserDefaults.h"
#include "support/XSession.h"

#include <QTest>

#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon.h>
// The XKB protocol header names a member "explicit".
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

namespace {

// Another X client of the same server, holding grabs of its own.
class OtherClient
{
public:
    explicit OtherClient(const QString &display)
        : m_connection(xcb_connect(display.toLocal8Bit().constData(), nullptr))
    {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }
    ~OtherClient() { xcb_disconnect(m_connection); }
    OtherClient(const OtherClient &) = delete;
    OtherClient &operator=(const OtherClient &) = delete;

    // Locks the keyboard group (the active layout), as a layout switcher does.
    bool lockGroup(std::uint8_t group)
    {
        std::free(xcb_xkb_use_extension_reply(m_connection, xcb_xkb_use_extension(m_connection, 1, 0), nullptr));
        xcb_generic_error_t *error = xcb_request_check(m_connection,
            xcb_xkb_latch_lock_state_checked(m_connection, XCB_XKB_ID_USE_CORE_KBD, 0, 0, 1, group, 0, 0, 0));
        std::free(error);
        return !error;
    }

    // The X error code of the grab, 0 when it succeeded.
    int grab(std::uint32_t keycode, std::uint16_t modifiers)
    {
        xcb_generic_error_t *error = xcb_request_check(m_connection,
            xcb_grab_key_checked(
                m_connection, 1, m_root, modifiers, xcb_keycode_t(keycode), XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        const int code = error ? error->error_code : 0;
        std::free(error);
        return code;
    }

private:
    xcb_connection_t *m_connection;
    xcb_window_t m_root;
};

// openbox binds no keys in the test session, so the only grabs on the server are the ones a test
// makes.
class GlobalHotkeys : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(x.start()) << x.errorString().toStdString();
        backend = std::make_unique<X11HotkeyBackend>(x.display().toLocal8Bit());
        ASSERT_TRUE(backend->isConnected());
        manager = std::make_unique<HotkeyManager>(bindings, *backend, scheduler);
        manager->windowActionHandler = [this](const HotkeyAction &action) { dispatched.push_back(action); };
        manager->appActionHandler = [this](const HotkeyAction &action) { dispatched.push_back(action); };
    }

    void TearDown() override
    {
        layoutInstalled.reset();
        manager.reset();
        backend.reset();
        x.stop();
    }

    int countOf(const HotkeyAction &action) const
    {
        return int(std::count(dispatched.begin(), dispatched.end(), action));
    }

    // Runs an X tool against the session; its exit code.
    int run(const QStringList &argv) const { return x.run(argv).exitCode; }

    // Types the chord and waits until one dispatch arrives, then a little longer for any more.
    void type(const char *keys)
    {
        const std::size_t before = dispatched.size();
        ASSERT_EQ(run({QStringLiteral("xdotool"), QStringLiteral("key"), QString::fromLatin1(keys)}), 0);
        XSession::waitFor([&] { return dispatched.size() > before; });
        QTest::qWait(200);
    }

    bool lockIsOn(const QString &name) const
    {
        const QString out = x.run({QStringLiteral("xset"), QStringLiteral("q")}).out;
        const qsizetype at = out.indexOf(name + QLatin1Char(':'));
        return at >= 0 && out.mid(at + name.size() + 1).trimmed().startsWith(QLatin1String("on"));
    }

    // Members go in reverse: the manager and the backend let go of the server before it stops.
    XSession x;
    UserDefaults defaults{QString()};
    HotkeyBindings bindings{defaults};
    QtScheduler scheduler;
    std::unique_ptr<X11HotkeyBackend> backend;
    std::unique_ptr<HotkeyManager> manager;
    std::optional<ScopedBackendChange> layoutInstalled;
    std::vector<HotkeyAction> dispatched;
};

const HotkeyAction zone1 = HotkeyAction::moveToZone(1);

} // namespace

TEST_F(GlobalHotkeys, DefaultChordDispatchesOnceWhateverTheLockKeys)
{
    manager->start();
    EXPECT_EQ(manager->registered().size(), 32u);
    const struct
    {
        const char *toggle; // typed before the chord, and again after it to undo
        const char *lock;
    } cases[]
        = {{nullptr, nullptr}, {"Num_Lock", "Num Lock"}, {"Caps_Lock", "Caps Lock"}, {"Num_Lock Caps_Lock", nullptr}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.toggle ? c.toggle : "no lock");
        const QStringList toggles = c.toggle ? QString::fromLatin1(c.toggle).split(u' ') : QStringList();
        for (const QString &key : toggles)
            ASSERT_EQ(run({QStringLiteral("xdotool"), QStringLiteral("key"), key}), 0);
        if (c.lock) {
            ASSERT_TRUE(lockIsOn(QString::fromLatin1(c.lock)));
        }
        dispatched.clear();
        type("ctrl+alt+1");
        EXPECT_EQ(countOf(zone1), 1);
        EXPECT_EQ(dispatched.size(), 1u);
        for (const QString &key : toggles)
            ASSERT_EQ(run({QStringLiteral("xdotool"), QStringLiteral("key"), key}), 0);
    }
}

TEST_F(GlobalHotkeys, HoldingAChordActsOnce)
{
    manager->start();
    ASSERT_EQ(run({QStringLiteral("xset"), QStringLiteral("r"), QStringLiteral("rate"), QStringLiteral("200"),
                  QStringLiteral("30")}),
        0);
    ASSERT_EQ(run({QStringLiteral("xdotool"), QStringLiteral("keydown"), QStringLiteral("ctrl+alt+1")}), 0);
    QTest::qWait(1200); // several repeat intervals
    ASSERT_EQ(run({QStringLiteral("xdotool"), QStringLiteral("keyup"), QStringLiteral("ctrl+alt+1")}), 0);
    QTest::qWait(200); // on purpose: it shows that no late dispatch follows the release
    EXPECT_EQ(countOf(zone1), 1);

    type("ctrl+alt+1"); // and the next press acts again
    EXPECT_EQ(countOf(zone1), 2);
}

TEST_F(GlobalHotkeys, ChordOwnedByAnotherClientFailsAndTheOthersRegister)
{
    const auto masks = backend->currentModifierMasks();
    const std::optional<std::uint32_t> key2 = backend->keyboardLayout().xKeycode(19);
    ASSERT_TRUE(key2);
    const auto controlAlt = std::uint16_t(XCB_MOD_MASK_CONTROL | masks.alt);
    // The other client owns only the NumLock variant, so ours fails half-way.
    OtherClient other(x.display());
    ASSERT_EQ(other.grab(*key2, controlAlt | masks.numLock), 0);

    const LogCursor log;
    layoutInstalled.emplace([this](Platform::Backend &b) { b.keyboardLayout = &backend->keyboardLayout(); });
    manager->start();
    EXPECT_EQ(log.messages(QStringLiteral("Hotkeys"), Log::Level::Error),
        QStringList{QString::fromUtf8(
            "Failed to register moveToZone.2 at ⌃⌥2 — another program holds this chord (X error 10).")});
    EXPECT_EQ(manager->registered().size(), 31u);

    // Nothing of the refused chord stayed grabbed: a third client can take the plain variant.
    OtherClient third(x.display());
    EXPECT_EQ(third.grab(*key2, controlAlt), 0);

    type("ctrl+alt+1");
    EXPECT_EQ(countOf(zone1), 1);
}

TEST_F(GlobalHotkeys, KeyboardLayoutChangesFollowThrough)
{
    layoutInstalled.emplace([this](Platform::Backend &b) { b.keyboardLayout = &backend->keyboardLayout(); });
    manager->start();
    EXPECT_EQ(Hotkey(6, 0x1800).displayString(), QString::fromUtf8("⌃⌥Z"));
    ASSERT_EQ(run({QStringLiteral("setxkbmap"), QStringLiteral("-layout"), QStringLiteral("de")}), 0);
    EXPECT_TRUE(XSession::waitFor([] { return Hotkey(6, 0x1800).displayString() == QString::fromUtf8("⌃⌥Y"); }));
    EXPECT_EQ(Hotkey(27, 0).displayString(), QStringLiteral("SS"));

    // The hot keys are grabbed again on the new keymap.
    type("ctrl+alt+1");
    EXPECT_EQ(countOf(zone1), 1);
}

TEST_F(GlobalHotkeys, GlyphsFollowTheActiveLayoutGroup)
{
    layoutInstalled.emplace([this](Platform::Backend &b) { b.keyboardLayout = &backend->keyboardLayout(); });
    ASSERT_EQ(run({QStringLiteral("setxkbmap"), QStringLiteral("-layout"), QStringLiteral("us,de")}), 0);
    ASSERT_TRUE(XSession::waitFor([&] { return xkb_keymap_num_layouts(backend->keyboardLayout().keymap()) == 2; }));
    EXPECT_EQ(KeyCodeMap::glyph(6), "Z");
    OtherClient switcher(x.display());
    ASSERT_TRUE(switcher.lockGroup(1));
    EXPECT_TRUE(XSession::waitFor([] { return KeyCodeMap::glyph(6) == "Y"; }));
    ASSERT_TRUE(switcher.lockGroup(0));
    EXPECT_TRUE(XSession::waitFor([] { return KeyCodeMap::glyph(6) == "Z"; }));
}
