// Global hot keys against a real X server: Xvfb with openbox, keys typed with xdotool.

#include "support/KeptChords.h"
#include "Hotkeys/HotkeyBindings.h"
#include "Hotkeys/HotkeyManager.h"
#include "Hotkeys/KeyCodeMap.h"
#include "Platform/Scheduler.h"
#include "Platform/X11/X11HotkeyBackend.h"
#include "support/LogCursor.h"
#include "support/OtherClient.h"
#include "Settings/UserDefaults.h"
#include "support/WatchedScheduler.h"
#include "support/XSession.h"

#include <QLoggingCategory>

#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xinput.h>
#include <xcb/xtest.h>
#include <xkbcommon/xkbcommon-keysyms.h>
#include <xkbcommon/xkbcommon.h>
// The XKB protocol header names a member "explicit".
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Types chords from a thread of its own, on a connection of its own, so that they reach the server
// whenever they come and not only while the test's thread waits: also while the backend is busy
// grabbing keys. The chords are those of the default bindings whose keys are the same in the US
// and German layouts (digits and arrows with Control and Alt), each sent as a hand would: the
// modifiers, a moment later the key.
class ChordTypist
{
public:
    // With `otherKeyboard` set, every second chord comes from that keyboard device instead of the
    // server's XTest keyboard, as when someone types on two keyboards.
    ChordTypist(const QString &display, std::optional<std::uint8_t> otherKeyboard = std::nullopt)
        : m_c(xcb_connect(display.toLocal8Bit().constData(), nullptr))
        , m_other(otherKeyboard)
    {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
        xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(m_c);
        const auto code = [symbols](xcb_keysym_t sym) {
            xcb_keycode_t *codes = xcb_key_symbols_get_keycode(symbols, sym);
            const xcb_keycode_t first = codes ? codes[0] : 0;
            std::free(codes);
            return first;
        };
        m_control = code(XKB_KEY_Control_L);
        m_alt = code(XKB_KEY_Alt_L);
        for (xcb_keysym_t sym : {XKB_KEY_1, XKB_KEY_2, XKB_KEY_3, XKB_KEY_4, XKB_KEY_5, XKB_KEY_6, XKB_KEY_7, XKB_KEY_8,
                 XKB_KEY_9, XKB_KEY_Left, XKB_KEY_Right, XKB_KEY_Up, XKB_KEY_Down})
            m_keys.push_back(code(sym));
        xcb_key_symbols_free(symbols);
        if (m_other) {
            const xcb_query_extension_reply_t *xi = xcb_get_extension_data(m_c, &xcb_input_id);
            m_deviceEvents = xi && xi->present ? xi->first_event : 0;
            // Device events through XTest are the first version of the input extension's.
            std::free(xcb_input_get_extension_version_reply(
                m_c, xcb_input_get_extension_version(m_c, 15, "XInputExtension"), nullptr));
            std::free(xcb_input_open_device_reply(m_c, xcb_input_open_device(m_c, *m_other), nullptr));
        }
    }
    ~ChordTypist()
    {
        stop();
        xcb_disconnect(m_c);
    }
    ChordTypist(const ChordTypist &) = delete;
    ChordTypist &operator=(const ChordTypist &) = delete;

    bool isReady() const
    {
        return !xcb_connection_has_error(m_c) && m_control && m_alt && std::count(m_keys.begin(), m_keys.end(), 0) == 0
            && (!m_other || m_deviceEvents);
    }

    // Types chords, a few to a few dozen milliseconds apart, until stopped.
    void start()
    {
        m_thread = std::thread([this] {
            std::minstd_rand random(7);
            std::uniform_int_distribution<int> pause(3, 40);
            for (std::size_t i = 0; !m_stop; ++i) {
                // 0 is the core keyboard: the second device's ids start above it.
                const std::uint8_t device = m_other && i % 2 ? *m_other : 0;
                press(true, m_control, device);
                press(true, m_alt, device);
                xcb_flush(m_c);
                std::this_thread::sleep_for(2ms);
                const xcb_keycode_t key = m_keys[i % m_keys.size()];
                press(true, key, device);
                press(false, key, device);
                press(false, m_alt, device);
                press(false, m_control, device);
                // Counted once the server has taken the chord.
                std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
                ++m_typed;
                std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
            }
        });
    }
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    int typed() const { return m_typed; }

private:
    void press(bool down, xcb_keycode_t key, std::uint8_t device)
    {
        if (device) {
            const std::uint8_t type = m_deviceEvents + (down ? 1 : 2); // DeviceKeyPress, DeviceKeyRelease
            xcb_test_fake_input(m_c, type, key, XCB_CURRENT_TIME, m_root, 0, 0, device);
        } else {
            xcb_test_fake_input(m_c, down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        }
    }

    xcb_connection_t *m_c;
    xcb_window_t m_root = 0;
    std::optional<std::uint8_t> m_other;
    std::uint8_t m_deviceEvents = 0;
    xcb_keycode_t m_control = 0;
    xcb_keycode_t m_alt = 0;
    std::vector<xcb_keycode_t> m_keys;
    std::thread m_thread;
    std::atomic<bool> m_stop = false;
    std::atomic<int> m_typed = 0;
};

// The id of the server's own keyboard device (not the XTest one), which XTest can type on too.
std::optional<std::uint8_t> coreKeyboardSlave(const QString &display)
{
    xcb_connection_t *c = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    std::optional<std::uint8_t> found;
    std::free(xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr));
    xcb_input_xi_query_device_reply_t *devices
        = xcb_input_xi_query_device_reply(c, xcb_input_xi_query_device(c, XCB_INPUT_DEVICE_ALL), nullptr);
    if (devices) {
        for (auto it = xcb_input_xi_query_device_infos_iterator(devices); it.rem; xcb_input_xi_device_info_next(&it)) {
            const QByteArray name(
                xcb_input_xi_device_info_name(it.data), xcb_input_xi_device_info_name_length(it.data));
            if (it.data->type == XCB_INPUT_DEVICE_TYPE_SLAVE_KEYBOARD && !name.contains("XTEST"))
                found = std::uint8_t(it.data->deviceid);
        }
        std::free(devices);
    }
    xcb_disconnect(c);
    return found;
}

// openbox binds no keys in the test session, so the only grabs on the server are the ones a test
// makes.
class GlobalHotkeys : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The backend notes each key it lets go of or holds back as a debug entry: the mark that
        // it has handled a chord to its end.
        QLoggingCategory::setFilterRules(QStringLiteral("com.orvaneapp.paneloom.hotkeys.debug=true"));
        ASSERT_TRUE(x.start()) << x.errorString().toStdString();
        backend = std::make_unique<X11HotkeyBackend>(x.display().toLocal8Bit());
        ASSERT_TRUE(backend->isConnected());
        manager = std::make_unique<HotkeyManager>(bindings, *backend, scheduler, &backend->keyboardLayout());
        const auto record = [this](const HotkeyAction &action) { dispatched.push_back(action); };
        QObject::connect(manager.get(), &HotkeyManager::windowActionPressed, record);
        QObject::connect(manager.get(), &HotkeyManager::applicationActionPressed, record);
    }

    void TearDown() override
    {
        manager.reset();
        backend.reset();
        x.stop();
        QLoggingCategory::setFilterRules(QString());
    }

    int countOf(const HotkeyAction &action) const
    {
        return int(std::count(dispatched.begin(), dispatched.end(), action));
    }

    // Runs an X tool against the session; its exit code.
    int run(const QStringList &argv) const { return x.run(argv).exitCode; }

    // The backend's entries since `log` whose message holds `text`.
    static int logged(const LogCursor &log, const QString &text)
    {
        return int(log.messages(Log::hotkeys().category(), Log::Level::Debug).filter(text).size());
    }
    static int released(const LogCursor &log) { return logged(log, QStringLiteral("Hot key released")); }

    // Waits until the backend has handled `releases` chord releases since `log` (a chord's last
    // event) and whatever their presses set off has run: from then on no dispatch can follow
    // them. Answers whether they all came; a chord that never reached the grab has none.
    bool handled(const LogCursor &log, int releases)
    {
        const bool all = XSession::waitFor([&] { return released(log) >= releases; }, 10s);
        const std::set<Scheduler::TimerId> waiting = scheduler.waitingWithin(std::chrono::seconds(1));
        return XSession::waitFor([&] { return scheduler.done(waiting); }, 10s) && all;
    }

    // Types the chord and waits until the program has handled it to its end.
    void type(const char *keys)
    {
        const LogCursor log;
        ASSERT_EQ(run({QStringLiteral("xdotool"), QStringLiteral("key"), QString::fromLatin1(keys)}), 0);
        handled(log, 1);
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
    WatchedScheduler scheduler;
    std::unique_ptr<X11HotkeyBackend> backend;
    std::unique_ptr<HotkeyManager> manager;
    std::vector<HotkeyAction> dispatched;
};

const HotkeyAction zone1 = HotkeyAction::moveToZone(1);

} // namespace

TEST_F(GlobalHotkeys, DefaultChordDispatchesOnceWhateverTheLockKeys)
{
    manager->start();
    EXPECT_EQ(manager->registered().size(), HotkeyAction::defaultBindings().size());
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
    const LogCursor log;
    ASSERT_EQ(run({QStringLiteral("xdotool"), QStringLiteral("keydown"), QStringLiteral("ctrl+alt+1")}), 0);
    // Several repeats reach the backend while the chord is held.
    ASSERT_TRUE(XSession::waitFor([&] { return logged(log, QStringLiteral("Hot key repeat ignored")) >= 3; }, 10s))
        << "the held chord never repeated: the test shows nothing";
    const LogCursor up;
    ASSERT_EQ(run({QStringLiteral("xdotool"), QStringLiteral("keyup"), QStringLiteral("ctrl+alt+1")}), 0);
    // No late dispatch follows the release.
    EXPECT_TRUE(handled(up, 1));
    EXPECT_EQ(countOf(zone1), 1);

    type("ctrl+alt+1"); // and the next press acts again
    EXPECT_EQ(countOf(zone1), 2);
}

TEST_F(GlobalHotkeys, ChordOwnedByAnotherClientFailsAndTheOthersRegister)
{
    KeptChords::expectHeld(QStringLiteral("Ctrl+Alt+2"));
    const auto masks = backend->currentModifierMasks();
    const std::optional<std::uint32_t> key2 = backend->keyboardLayout().xKeycode(19);
    ASSERT_TRUE(key2);
    const auto controlAlt = std::uint16_t(XCB_MOD_MASK_CONTROL | masks.alt);
    // The other client owns only the NumLock variant, so ours fails half-way.
    OtherClient other(x.display());
    ASSERT_EQ(other.grab(*key2, controlAlt | masks.numLock), 0);

    const LogCursor log;
    manager->start();
    EXPECT_EQ(log.messages(Log::hotkeys().category(), Log::Level::Error),
        QStringList{QString::fromUtf8(
            "Failed to register moveToZone.2 at Ctrl+Alt+2 — another program holds this chord (X error 10).")});
    EXPECT_EQ(manager->registered().size(), HotkeyAction::defaultBindings().size() - 1);

    // Nothing of the refused chord stayed grabbed: a third client can take the plain variant.
    OtherClient third(x.display());
    EXPECT_EQ(third.grab(*key2, controlAlt), 0);

    type("ctrl+alt+1");
    EXPECT_EQ(countOf(zone1), 1);
}

TEST_F(GlobalHotkeys, KeyboardLayoutChangesFollowThrough)
{
    manager->start();
    EXPECT_EQ(Hotkey(6, 0x1800).displayString(&backend->keyboardLayout()), QStringLiteral("Ctrl+Alt+Z"));
    ASSERT_EQ(run({QStringLiteral("setxkbmap"), QStringLiteral("-layout"), QStringLiteral("de")}), 0);
    EXPECT_TRUE(XSession::waitFor([this] { return Hotkey(6, 0x1800).displayString(&backend->keyboardLayout()) == QStringLiteral("Ctrl+Alt+Y"); }));
    EXPECT_EQ(Hotkey(27, 0).displayString(&backend->keyboardLayout()), QStringLiteral("SS"));

    // The hot keys are grabbed again on the new keymap.
    type("ctrl+alt+1");
    EXPECT_EQ(countOf(zone1), 1);
}

TEST_F(GlobalHotkeys, GlyphsFollowTheActiveLayoutGroup)
{
    ASSERT_EQ(run({QStringLiteral("setxkbmap"), QStringLiteral("-layout"), QStringLiteral("us,de")}), 0);
    ASSERT_TRUE(XSession::waitFor([&] { return xkb_keymap_num_layouts(backend->keyboardLayout().keymap()) == 2; }));
    EXPECT_EQ(KeyCodeMap::glyph(&backend->keyboardLayout(), 6), "Z");
    OtherClient switcher(x.display());
    ASSERT_TRUE(switcher.lockGroup(1));
    EXPECT_TRUE(XSession::waitFor([this] { return KeyCodeMap::glyph(&backend->keyboardLayout(), 6) == "Y"; }));
    ASSERT_TRUE(switcher.lockGroup(0));
    EXPECT_TRUE(XSession::waitFor([this] { return KeyCodeMap::glyph(&backend->keyboardLayout(), 6) == "Z"; }));
}

// A keymap change has every hot key grabbed on its new keys. A chord that comes while that
// happens must still find its grab: here the chords' keys are the same before and after, so
// their grabs never need to go at all.
TEST_F(GlobalHotkeys, NoChordIsLostWhileTheKeymapChanges)
{
    manager->start();
    int keymapChanges = 0;
    QObject::connect(backend.get(), &X11HotkeyBackend::keyboardChanged, [&] { ++keymapChanges; });
    const std::optional<std::uint8_t> otherKeyboard = coreKeyboardSlave(x.display());
    ASSERT_TRUE(otherKeyboard);

    const struct
    {
        const char *name;
        bool switchLayouts;
        bool twoKeyboards;
    } cases[] = {
        {"setxkbmap switches between the US and the German layout", true, false},
        // The server's keymap follows the keyboard typed on; each keyboard keeps its own layout.
        {"two keyboards with different layouts", false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ChildProcess> switcher;
        if (c.twoKeyboards) {
            ASSERT_EQ(run({QStringLiteral("setxkbmap"), QStringLiteral("-device"), QString::number(*otherKeyboard),
                          QStringLiteral("de")}),
                0);
        }
        ChordTypist typist(x.display(), c.twoKeyboards ? otherKeyboard : std::nullopt);
        ASSERT_TRUE(typist.isReady());
        dispatched.clear();
        keymapChanges = 0;
        const LogCursor log;
        if (c.switchLayouts) {
            ChildProcess::Options options;
            options.environment = x.environment();
            QString error;
            switcher = ChildProcess::start({QStringLiteral("sh"), QStringLiteral("-c"),
                                               QStringLiteral("while :; do setxkbmap de; setxkbmap us; done")},
                options, &error);
            ASSERT_TRUE(switcher) << error.toStdString();
        }
        typist.start();
        // Enough chords over enough changes that the old order lost dozens, in a few seconds.
        XSession::waitFor([&] { return typist.typed() >= 150 && keymapChanges >= 12; }, 20s);
        typist.stop();
        switcher.reset();
        // Every chord typed has been taken by the server; its press and release are on their way
        // to us.
        handled(log, typist.typed());
        EXPECT_GE(keymapChanges, 10) << "the keymap hardly changed: the test shows nothing";
        EXPECT_EQ(int(dispatched.size()), typist.typed())
            << typist.typed() - int(dispatched.size()) << " of " << typist.typed() << " chords lost over "
            << keymapChanges << " keymap changes";
        if (c.switchLayouts) {
            ASSERT_EQ(run({QStringLiteral("setxkbmap"), QStringLiteral("us")}), 0);
        }
    }
}
