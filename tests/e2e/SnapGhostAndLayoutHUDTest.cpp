// The snap ghost and the layout HUD of the running program: Xvfb 1920 × 1080 (or split into two
// monitors), openbox, xlogo clients, the library's "Three Columns" bound to every display with no
// gap and no margin. Keys go in through XTest; the panels and pixels are read back from the
// server on a plain connection of the test's own.
#include "Display/DisplayManager.h"
#include "Persistence/LayoutStore.h"
#include "Settings/Preferences.h"
#include "Settings/UserDefaults.h"
#include "Window/AXWindow.h"
#include "Window/WindowMover.h"
#include "support/DescribeRect.h"
#include "support/PlatformSession.h"
#include "support/RunningProgram.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <chrono>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>

using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::steady_clock;

// How long a test waits for what the program shows: far past its own timings (a ghost lasts half
// a second, a card under one), so that a busy machine only makes a test slower.
constexpr auto patience = 10s;

constexpr xcb_keysym_t controlKey = 0xffe3;
constexpr xcb_keysym_t altKey = 0xffe9;

const QString ghostTitle = QStringLiteral("Paneloom Snap Ghost");
const QString hudTitle = QStringLiteral("Paneloom Layout HUD");
// The ghost's custom accent: nothing else on the test screen is magenta.
const QColor magenta(255, 0, 255);

// A plain connection to the session: XTest input, the panels among the root's children, and the
// screen's pixels.
class Probe
{
public:
    explicit Probe(const QString &display)
    {
        m_c = xcb_connect(display.toLocal8Bit().constData(), nullptr);
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
        m_symbols = xcb_key_symbols_alloc(m_c);
        m_netName = atom("_NET_WM_NAME");
        m_utf8 = atom("UTF8_STRING");
    }
    ~Probe()
    {
        xcb_key_symbols_free(m_symbols);
        xcb_disconnect(m_c);
    }

    void chord(xcb_keysym_t key)
    {
        const xcb_keycode_t codes[] = {code(controlKey), code(altKey), code(key)};
        for (xcb_keycode_t k : codes)
            xcb_test_fake_input(m_c, XCB_KEY_PRESS, k, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        for (int i = 2; i >= 0; --i)
            xcb_test_fake_input(m_c, XCB_KEY_RELEASE, codes[i], XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(m_c);
    }

    // The first synthetic key of a session switches the server's keyboard device, and that
    // key can go missing: spend it on a lone Shift.
    void warmUp()
    {
        const xcb_keycode_t shift = code(0xffe1);
        xcb_test_fake_input(m_c, XCB_KEY_PRESS, shift, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(m_c, XCB_KEY_RELEASE, shift, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(m_c);
    }

    // Returns once the server has handled everything sent so far (the fake input included).
    void sync() { std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr)); }

    void click(const QPoint &at)
    {
        xcb_test_fake_input(
            m_c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root, std::int16_t(at.x()), std::int16_t(at.y()), 0);
        xcb_test_fake_input(m_c, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(m_c, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(m_c);
    }

    struct Panel
    {
        xcb_window_t window;
        QRect frame;
        int depth;
    };
    // The viewable children of the root titled `title` (our panels bypass the window manager,
    // so they sit right under the root).
    QList<Panel> viewable(const QString &title)
    {
        QList<Panel> found;
        auto *tree = xcb_query_tree_reply(m_c, xcb_query_tree(m_c, m_root), nullptr);
        if (!tree)
            return found;
        const xcb_window_t *children = xcb_query_tree_children(tree);
        const int count = xcb_query_tree_children_length(tree);
        std::vector<xcb_get_property_cookie_t> names;
        std::vector<xcb_get_window_attributes_cookie_t> attributes;
        for (int i = 0; i < count; ++i) {
            names.push_back(xcb_get_property(m_c, 0, children[i], m_netName, m_utf8, 0, 256));
            attributes.push_back(xcb_get_window_attributes(m_c, children[i]));
        }
        for (int i = 0; i < count; ++i) {
            auto *name = xcb_get_property_reply(m_c, names[i], nullptr);
            auto *attrs = xcb_get_window_attributes_reply(m_c, attributes[i], nullptr);
            const bool shown = attrs && attrs->map_state == XCB_MAP_STATE_VIEWABLE;
            const QString text = name ? QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(name)),
                                     xcb_get_property_value_length(name))
                                      : QString();
            if (shown && text == title) {
                auto *geometry = xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, children[i]), nullptr);
                if (geometry)
                    found.append(Panel{children[i], QRect(geometry->x, geometry->y, geometry->width, geometry->height),
                        geometry->depth});
                std::free(geometry);
            }
            std::free(name);
            std::free(attrs);
        }
        std::free(tree);
        return found;
    }

    // The leftmost magenta pixel of screen row `y`; none when there is none.
    std::optional<int> magentaInRow(int y, int width)
    {
        auto *reply = xcb_get_image_reply(m_c,
            xcb_get_image(m_c, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, 0, std::int16_t(y), std::uint16_t(width), 1, ~0u),
            nullptr);
        std::optional<int> found;
        if (reply && xcb_get_image_data_length(reply) >= width * 4) {
            const auto *pixels = reinterpret_cast<const std::uint32_t *>(xcb_get_image_data(reply));
            for (int x = 0; x < width && !found; ++x) {
                const QColor c = QColor::fromRgb(pixels[x]);
                if (c.red() > 150 && c.blue() > 150 && c.green() < 90)
                    found = x;
            }
        }
        std::free(reply);
        return found;
    }

private:
    xcb_atom_t atom(const char *name)
    {
        auto *reply
            = xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return result;
    }
    xcb_keycode_t code(xcb_keysym_t sym)
    {
        xcb_keycode_t *codes = xcb_key_symbols_get_keycode(m_symbols, sym);
        const xcb_keycode_t result = codes ? codes[0] : 0;
        std::free(codes);
        return result;
    }

    xcb_connection_t *m_c = nullptr;
    xcb_window_t m_root = 0;
    xcb_key_symbols_t *m_symbols = nullptr;
    xcb_atom_t m_netName = 0;
    xcb_atom_t m_utf8 = 0;
};

class SnapGhostAndLayoutHUD : public PlatformSession
{
public:
    struct Setup
    {
        bool compositor = false;
        bool twoMonitors = false;
        bool animateSnaps = true;
        bool autoApplySpaceBinding = true;
        bool showSpaceLayoutHUD = true;
        // "Halves" bound to the second desktop of the first display.
        bool spaceBinding = false;
    };

protected:
    // In memory: the library is saved (and synced) on every binding, before the card shows,
    // and on a disk busy with other work that alone can take longer than the card's time.
    QTemporaryDir home{QFileInfo(QStringLiteral("/dev/shm")).isWritable()
            ? QStringLiteral("/dev/shm/paneloom-e2e-XXXXXX")
            : QDir::tempPath() + QStringLiteral("/paneloom-e2e-XXXXXX")};
    std::unique_ptr<ChildProcess> compositor;
    std::unique_ptr<ChildProcess> program;
    std::unique_ptr<Probe> probe;
    Layout columns = Layout::threeColumns();
    Layout halves{QUuid::createUuid(), QStringLiteral("Halves"),
        {Zone{QUuid::createUuid(), QRectF(0, 0, 0.5, 1), std::nullopt},
            Zone{QUuid::createUuid(), QRectF(0.5, 0, 0.5, 1), std::nullopt}},
        false};
    QStringList displayUUIDs;

    QString libraryFile() const { return home.filePath(QStringLiteral(".local/share/Paneloom/library.json")); }

    void TearDown() override
    {
        if (program)
            program->stop(10s);
        if (compositor)
            compositor->stop();
        probe.reset();
        PlatformSession::TearDown();
    }

    void launch(const Setup &setup)
    {
        ASSERT_TRUE(QFile::exists(RunningProgram::bundledExecutable())) << "build the Paneloom target first";
        ASSERT_NO_FATAL_FAILURE(startSession());
        if (setup.twoMonitors) {
            ASSERT_TRUE(x.splitIntoTwoMonitors()) << x.errorString().toStdString();
            ASSERT_NO_FATAL_FAILURE(connectPlatform());
        }
        QString error;
        if (setup.compositor) {
            ChildProcess::Options options;
            options.environment = x.environment();
            options.logFile = home.filePath(QStringLiteral("xcompmgr.log"));
            compositor = ChildProcess::start({QStringLiteral("xcompmgr")}, options, &error);
            ASSERT_TRUE(compositor) << error.toStdString();
        }
        ASSERT_TRUE(RunningProgram::makeHome(home));
        {
            DisplayManager displays(platform->displays());
            LayoutStore store(libraryFile());
            store.setLayouts({columns, halves});
            for (const Screen &screen : displays.screens()) {
                displayUUIDs << *screen.displayUUID;
                store.bind(*screen.displayUUID, columns.id);
            }
            ASSERT_EQ(displayUUIDs.size(), setup.twoMonitors ? 2 : 1);
            if (setup.spaceBinding)
                store.setSpaceBinding(displayUUIDs.first(), 2, halves.id);
            store.save();
        }
        {
            QDir().mkpath(home.filePath(QStringLiteral(".config/Paneloom")));
            UserDefaults defaults(home.filePath(QStringLiteral(".config/Paneloom/com.orvaneapp.paneloom.json")));
            Preferences preferences(defaults, [](bool) {});
            preferences.setZoneGap(0);
            preferences.setScreenMargin(0);
            preferences.setHasSeenFirstRunTour(true);
            preferences.setAnimateSnaps(setup.animateSnaps);
            preferences.setAutoApplySpaceBinding(setup.autoApplySpaceBinding);
            preferences.setShowSpaceLayoutHUD(setup.showSpaceLayoutHUD);
            preferences.setUseCustomAccent(true);
            preferences.setCustomAccent(magenta);
        }
        program = RunningProgram::start(x, home, &error);
        ASSERT_TRUE(program) << error.toStdString();
        // Trusted at start: the hot keys are grabbed before the main window opens.
        ASSERT_TRUE(
            eventually([&] { return RunningProgram::visibleWindows(x, QStringLiteral("Paneloom")).size() == 1; }, 20s))
            << RunningProgram::log(home).toStdString();
        probe = std::make_unique<Probe>(x.display());
        probe->warmUp();
        probe->sync();
    }

    // Raises the window and waits until it has the focus.
    bool focus(std::uint32_t window)
    {
        AXWindow::raise(platform->windows(), WindowRef(window));
        return eventually([&] { return platform->windows().activeWindow() == WindowRef(window); });
    }

    // An xlogo whose outer frame is `frame`, focused.
    std::optional<XSession::Client> logoAt(const QRect &frame, bool focused = true)
    {
        auto logo = x.startXlogo(
            QStringLiteral("%1x%2+%3+%4").arg(frame.width()).arg(frame.height()).arg(frame.x()).arg(frame.y()));
        if (!logo)
            return logo;
        WindowMover(platform->windows(), *scheduler).move(WindowRef(logo->window), QRectF(frame));
        if (!eventually([&] { return x.outerFrame(logo->window) == frame; }))
            return std::nullopt;
        if (!delayedTasksRan()) // past the mover's re-check
            return std::nullopt;
        if (focused && !focus(logo->window))
            return std::nullopt;
        return logo;
    }

    // Runs the event loop and polls the panels titled `title` until `condition` holds on them.
    bool panelsUntil(const QString &title, const std::function<bool(const QList<Probe::Panel> &)> &condition,
        std::chrono::milliseconds timeout)
    {
        const auto end = Clock::now() + timeout;
        do {
            if (condition(probe->viewable(title)))
                return true;
        } while (Clock::now() < end);
        return false;
    }

    // Polls the ghosts until `done` holds; whether any ghost showed meanwhile.
    bool ghostsUntil(const std::function<bool()> &done, bool *seen)
    {
        return panelsUntil(
            ghostTitle,
            [&](const auto &panels) {
                *seen = *seen || !panels.isEmpty();
                return done();
            },
            patience);
    }

    // Cycles the layout and waits for its card: the program has handled every key pressed
    // before. Polls the ghosts meanwhile; whether any showed.
    bool ghostSeenBeforeTheNextCard()
    {
        bool seen = false;
        probe->chord('l');
        const bool card = panelsUntil(
            hudTitle,
            [&](const auto &cards) {
                seen = seen || !probe->viewable(ghostTitle).isEmpty();
                return !cards.isEmpty();
            },
            patience);
        EXPECT_TRUE(card) << "the layout card for the marker key";
        return seen;
    }

    // Starts a focused window on the current desktop and snaps it: once its ghost shows, the
    // program has handled every event before the key. Polls the cards meanwhile; whether any
    // showed.
    bool cardSeenBeforeTheNextGhost()
    {
        auto logo = logoAt(QRect(200, 300, 302, 225));
        EXPECT_TRUE(logo) << x.logs().toStdString();
        bool seen = !probe->viewable(hudTitle).isEmpty();
        probe->chord('2');
        const bool ghost = panelsUntil(
            ghostTitle,
            [&](const auto &ghosts) {
                seen = seen || !probe->viewable(hudTitle).isEmpty();
                return !ghosts.isEmpty();
            },
            patience);
        EXPECT_TRUE(ghost) << "the ghost of the marker snap";
        return seen;
    }

    std::optional<QUuid> boundLayout(const QString &displayUUID) const
    {
        LayoutStore store(libraryFile());
        const std::optional<Layout> layout = store.layoutForDisplayUUID(displayUUID);
        return layout ? std::optional<QUuid>(layout->id) : std::nullopt;
    }
};

auto some = [](const QList<Probe::Panel> &panels) { return !panels.isEmpty(); };
auto none = [](const QList<Probe::Panel> &panels) { return panels.isEmpty(); };

} // namespace

TEST_F(SnapGhostAndLayoutHUD, AHotKeySnapShowsOneGhostOverBothFramesThatClicksPassAndThatGoesByItself)
{
    ASSERT_NO_FATAL_FAILURE(launch({}));
    // A window inside the ghost's panel but under neither frame, to click through to.
    auto beneath = logoAt(QRect(250, 700, 200, 150), false);
    auto logo = logoAt(QRect(200, 300, 302, 225));
    ASSERT_TRUE(beneath && logo) << x.logs().toStdString();

    probe->chord('2');
    QList<Probe::Panel> ghosts;
    ASSERT_TRUE(panelsUntil(
        ghostTitle, [&](const auto &panels) { return !(ghosts = panels).isEmpty(); }, patience));
    // The click has to land while the ghost is up; on a machine too busy to click within the
    // ghost's half second, the window goes back and snaps again.
    bool clickedThroughTheGhost = false;
    for (int attempt = 0; attempt < 5 && !clickedThroughTheGhost; ++attempt) {
        if (attempt > 0) {
            ASSERT_TRUE(panelsUntil(ghostTitle, none, patience));
            WindowMover(platform->windows(), *scheduler).move(WindowRef(logo->window), QRectF(200, 300, 302, 225));
            ASSERT_TRUE(eventually([&] { return x.outerFrame(logo->window) == QRect(200, 300, 302, 225); }));
            ASSERT_TRUE(focus(logo->window));
            probe->chord('2');
            ASSERT_TRUE(panelsUntil(ghostTitle, some, patience));
        }
        probe->click(QPoint(350, 775));
        probe->sync();
        clickedThroughTheGhost = !probe->viewable(ghostTitle).isEmpty();
    }
    EXPECT_TRUE(clickedThroughTheGhost) << "no click went in while the ghost was up";
    EXPECT_TRUE(eventually([&] { return platform->windows().activeWindow() == WindowRef(beneath->window); }))
        << "the click reached the window beneath the ghost";

    ASSERT_EQ(ghosts.size(), 1);
    // Over both frames with their shadow, cut to the monitor.
    EXPECT_EQ(ghosts.first().frame, QRect(188, 0, 1104, 1080));
    EXPECT_EQ(ghosts.first().depth, 24) << "without a compositor the ghost is opaque, cut to its ring";
    EXPECT_TRUE(panelsUntil(ghostTitle, none, patience));
    EXPECT_TRUE(eventually([&] { return x.outerFrame(logo->window) == QRect(640, 0, 640, 1080); }))
        << describe(x.outerFrame(logo->window));
}

TEST_F(SnapGhostAndLayoutHUD, QuickSnapsLeaveAtMostOneGhostEachAndNoneAfterwards)
{
    ASSERT_NO_FATAL_FAILURE(launch({}));
    auto logo = logoAt(QRect(200, 300, 302, 225));
    ASSERT_TRUE(logo) << x.logs().toStdString();

    std::set<xcb_window_t> seen;
    int most = 0;
    auto watch = [&](const QList<Probe::Panel> &panels) {
        for (const auto &panel : panels)
            seen.insert(panel.window);
        most = std::max(most, int(panels.size()));
    };
    for (int i = 0; i < 10; ++i) {
        probe->chord(i % 2 ? '3' : '1');
        const auto next = Clock::now() + 50ms;
        panelsUntil(
            ghostTitle,
            [&](const auto &panels) {
                watch(panels);
                return Clock::now() >= next;
            },
            patience);
    }
    // Once the card of a later key shows, every snap has been handled and its ghost made.
    probe->chord('l');
    ASSERT_TRUE(panelsUntil(
        hudTitle,
        [&](const auto &cards) {
            watch(probe->viewable(ghostTitle));
            return !cards.isEmpty();
        },
        patience));
    EXPECT_TRUE(panelsUntil(
        ghostTitle,
        [&](const auto &panels) {
            watch(panels);
            return panels.isEmpty();
        },
        patience))
        << "ghosts linger";
    RecordProperty("ghosts_at_once", most);
    RecordProperty("ghosts_seen", int(seen.size()));
    EXPECT_LE(most, 10);
    EXPECT_GE(seen.size(), 1u);
    EXPECT_LE(seen.size(), 10u);
    EXPECT_EQ(x.outerFrame(logo->window), QRect(1280, 0, 640, 1080)) << describe(x.outerFrame(logo->window));
}

namespace {

// Snaps that show no ghost: the window still lands in the middle column, and no ghost shows
// until the card of a later key.
struct SnapWithoutGhost
{
    const char *name;
    SnapGhostAndLayoutHUD::Setup setup;
    QRect from; // the window's frame before the snap
};

void PrintTo(const SnapWithoutGhost &c, std::ostream *os)
{
    *os << c.name;
}

class SnapGhostAndLayoutHUDNoGhost : public SnapGhostAndLayoutHUD,
                                     public ::testing::WithParamInterface<SnapWithoutGhost>
{ };

} // namespace

TEST_P(SnapGhostAndLayoutHUDNoGhost, TheWindowSnapsAndNoGhostShows)
{
    ASSERT_NO_FATAL_FAILURE(launch(GetParam().setup));
    auto logo = logoAt(GetParam().from);
    ASSERT_TRUE(logo) << x.logs().toStdString();
    probe->chord('2');
    bool seen = false;
    EXPECT_TRUE(ghostsUntil([&] { return x.outerFrame(logo->window) == QRect(640, 0, 640, 1080); }, &seen))
        << describe(x.outerFrame(logo->window));
    EXPECT_FALSE(ghostSeenBeforeTheNextCard() || seen);
}

INSTANTIATE_TEST_SUITE_P(, SnapGhostAndLayoutHUDNoGhost,
    ::testing::Values(SnapWithoutGhost{"ForAMoveOfAtMostFourPixels", {}, QRect(643, 3, 636, 1076)},
        SnapWithoutGhost{"WithSnapAnimationsOff", {.animateSnaps = false}, QRect(200, 300, 302, 225)}),
    [](const ::testing::TestParamInfo<SnapWithoutGhost> &info) { return std::string(info.param.name); });

TEST_F(SnapGhostAndLayoutHUD, WithACompositorTheGhostIsSeenAlongItsPath)
{
    ASSERT_NO_FATAL_FAILURE(launch({.compositor = true}));
    // The main window's page is drawn in the same accent: it goes, so that the only accent
    // pixels on the row are the ghost's.
    x.run({QStringLiteral("wmctrl"), QStringLiteral("-F"), QStringLiteral("-c"), QStringLiteral("Paneloom")});
    ASSERT_TRUE(eventually([&] { return RunningProgram::visibleWindows(x, QStringLiteral("Paneloom")).isEmpty(); }));
    auto logo = logoAt(QRect(200, 300, 302, 225));
    ASSERT_TRUE(logo) << x.logs().toStdString();

    // Row 420 crosses the old frame and the new one: the ghost's left edge runs from 200 to 640,
    // a little past it (the spring overshoots) and back. Watched from the key until the ghost
    // has been and gone, however many frames a busy machine draws meanwhile.
    std::vector<int> positions;
    std::set<int> depths;
    bool shown = false;
    probe->chord('2');
    const bool gone = panelsUntil(
        ghostTitle,
        [&](const auto &ghosts) {
            for (const auto &ghost : ghosts)
                depths.insert(ghost.depth);
            shown = shown || !ghosts.isEmpty();
            if (const auto left = probe->magentaInRow(420, 1920);
                left && (positions.empty() || positions.back() != *left))
                positions.push_back(*left);
            return shown && ghosts.isEmpty();
        },
        patience);
    EXPECT_TRUE(gone) << "the ghost goes by itself";
    // Blended by the compositor: a window with an alpha channel.
    EXPECT_EQ(depths, std::set<int>{32});
    RecordProperty("ghost_positions", int(positions.size()));
    ASSERT_FALSE(positions.empty()) << "the ghost never showed on screen";
    const std::set<int> distinct(positions.begin(), positions.end());
    EXPECT_GE(distinct.size(), 2u) << "the ghost stood still";
    // Along the path: from about the old frame (a busy machine may draw its first frame late)
    // onwards to the new one, within the panel and the spring's small overshoot.
    EXPECT_GE(*distinct.begin(), 188);
    EXPECT_LE(*distinct.rbegin(), 680);
    EXPECT_LT(positions.front(), *distinct.rbegin()) << "first seen further along than anywhere later";
    EXPECT_GE(*distinct.rbegin(), 600) << "never near the new frame";
}

TEST_F(SnapGhostAndLayoutHUD, CyclingAnnouncesTheNextLayoutOnOneCardThatGoesByItself)
{
    ASSERT_NO_FATAL_FAILURE(launch({}));
    auto logo = logoAt(QRect(200, 300, 302, 225));
    ASSERT_TRUE(logo) << x.logs().toStdString();

    probe->chord('l');
    QList<Probe::Panel> cards;
    ASSERT_TRUE(panelsUntil(
        hudTitle, [&](const auto &panels) { return !(cards = panels).isEmpty(); }, patience));
    ASSERT_EQ(cards.size(), 1);
    // Centred across the display, a third of the free height above it.
    const QRect card = cards.first().frame;
    EXPECT_NEAR(card.center().x(), 960, 1);
    EXPECT_LT(card.width(), 600);
    EXPECT_NEAR(card.top() + 24, (1080 - (card.height() - 48)) / 3, 2);
    EXPECT_EQ(boundLayout(displayUUIDs.first()), halves.id) << "the next layout in the library";
    EXPECT_TRUE(panelsUntil(hudTitle, none, patience));

    // Two presses in a row, the second while the first one's card is up: one card, two steps
    // through the library, and it still goes.
    int most = 0;
    for (const Layout &next : {columns, halves}) {
        probe->chord('l');
        ASSERT_TRUE(panelsUntil(
            hudTitle,
            [&](const auto &panels) {
                most = std::max(most, int(panels.size()));
                return boundLayout(displayUUIDs.first()) == next.id;
            },
            patience))
            << next.name.toStdString();
    }
    EXPECT_TRUE(panelsUntil(
        hudTitle,
        [&](const auto &panels) {
            most = std::max(most, int(panels.size()));
            return panels.isEmpty();
        },
        patience));
    EXPECT_EQ(most, 1);
}

TEST_F(SnapGhostAndLayoutHUD, OnTwoMonitorsTheCardShowsOnTheFocusedWindowsDisplayWithItsOwnTimer)
{
    ASSERT_NO_FATAL_FAILURE(launch({.twoMonitors = true}));
    auto left = logoAt(QRect(100, 300, 302, 225), false);
    auto right = logoAt(QRect(1300, 300, 302, 225));
    ASSERT_TRUE(left && right) << x.logs().toStdString();
    auto onTheLeft = [](const Probe::Panel &card) { return std::abs(card.frame.center().x() - 480) <= 1; };
    auto onTheRight = [](const Probe::Panel &card) { return std::abs(card.frame.center().x() - 1440) <= 1; };

    // Both cards up at once, the left one shown a while after the right one; a machine too busy
    // to show the second before the first goes tries again.
    bool both = false;
    for (int attempt = 0; attempt < 3 && !both; ++attempt) {
        ASSERT_TRUE(focus(right->window));
        probe->chord('l');
        QList<Probe::Panel> cards;
        ASSERT_TRUE(panelsUntil(
            hudTitle, [&](const auto &panels) { return !(cards = panels).isEmpty(); }, patience));
        ASSERT_EQ(cards.size(), 1);
        EXPECT_TRUE(onTheRight(cards.first())) << cards.first().frame.center().x();
        const auto spaced = Clock::now() + 300ms;
        panelsUntil(
            hudTitle, [&](const auto &) { return Clock::now() >= spaced; }, patience);

        ASSERT_TRUE(focus(left->window));
        probe->chord('l');
        ASSERT_TRUE(panelsUntil(
            hudTitle,
            [&](const auto &panels) {
                both = panels.size() == 2;
                return both || std::any_of(panels.begin(), panels.end(), onTheLeft);
            },
            patience));
        if (!both) {
            ASSERT_TRUE(panelsUntil(hudTitle, none, patience));
        }
    }
    ASSERT_TRUE(both) << "the two cards were never up at once";

    // The right card goes first, on its own timer; the left one stays for its own time.
    ASSERT_TRUE(panelsUntil(
        hudTitle, [](const auto &panels) { return panels.size() < 2; }, patience));
    const QList<Probe::Panel> remaining = probe->viewable(hudTitle);
    ASSERT_EQ(remaining.size(), 1);
    EXPECT_TRUE(onTheLeft(remaining.first())) << remaining.first().frame.center().x();
    EXPECT_TRUE(panelsUntil(hudTitle, none, patience));
}

// A desktop switch brings the first display's binding for desktop 2 into force; the card
// announces it only while the bindings apply and their announcement is on.
TEST_F(SnapGhostAndLayoutHUD, ADesktopSwitchAnnouncesItsBoundLayoutWhileBothSettingsAreOn)
{
    ASSERT_NO_FATAL_FAILURE(launch({.spaceBinding = true}));
    ASSERT_EQ(x.run({QStringLiteral("wmctrl"), QStringLiteral("-s"), QStringLiteral("1")}).exitCode, 0);
    QList<Probe::Panel> cards;
    ASSERT_TRUE(panelsUntil(
        hudTitle, [&](const auto &panels) { return !(cards = panels).isEmpty(); }, patience));
    EXPECT_NEAR(cards.first().frame.center().x(), 960, 1);
}

namespace {

// The same switch with one of the two settings off: no card shows until the ghost of a later snap.
struct SilentDesktopSwitch
{
    const char *name;
    SnapGhostAndLayoutHUD::Setup setup;
};

void PrintTo(const SilentDesktopSwitch &c, std::ostream *os)
{
    *os << c.name;
}

class SnapGhostAndLayoutHUDSilentSwitch : public SnapGhostAndLayoutHUD,
                                          public ::testing::WithParamInterface<SilentDesktopSwitch>
{ };

} // namespace

TEST_P(SnapGhostAndLayoutHUDSilentSwitch, ADesktopSwitchAnnouncesNothing)
{
    ASSERT_NO_FATAL_FAILURE(launch(GetParam().setup));
    ASSERT_EQ(x.run({QStringLiteral("wmctrl"), QStringLiteral("-s"), QStringLiteral("1")}).exitCode, 0);
    ASSERT_TRUE(eventually([&] { return platform->desktops().currentDesktop() == 1; }));
    EXPECT_FALSE(cardSeenBeforeTheNextGhost());
}

INSTANTIATE_TEST_SUITE_P(, SnapGhostAndLayoutHUDSilentSwitch,
    ::testing::Values(
        SilentDesktopSwitch{"WithTheAnnouncementOff", {.showSpaceLayoutHUD = false, .spaceBinding = true}},
        SilentDesktopSwitch{"WhileBindingsDoNotApply", {.autoApplySpaceBinding = false, .spaceBinding = true}}),
    [](const ::testing::TestParamInfo<SilentDesktopSwitch> &info) { return std::string(info.param.name); });
