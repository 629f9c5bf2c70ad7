// The zone overlay of the built program in a real X session: hold-to-preview with Shift, read
// back from a connection of the test's own (window state, screen pixels, a click's arrival), with
// and without a compositor, on one and on two monitors.

#include "Models/Layout.h"
#include "Persistence/LayoutStore.h"
#include "Settings/Preferences.h"
#include "Settings/UserDefaults.h"
#include "support/RunningProgram.h"
#include "support/UiCheck.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <cstdlib>

using namespace std::chrono_literals;
using namespace RunningProgram;

namespace {

const QRgb backdrop = qRgb(0x20, 0x40, 0x60);

// The test's own view of the server.
class Probe
{
public:
    explicit Probe(const QString &display)
        : m_c(xcb_connect(display.toUtf8().constData(), nullptr))
    {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
    }
    ~Probe() { xcb_disconnect(m_c); }
    Probe(const Probe &) = delete;
    Probe &operator=(const Probe &) = delete;

    // Top-level windows titled `title`, mapped or not.
    QList<xcb_window_t> windowsTitled(const QByteArray &title) const
    {
        QList<xcb_window_t> found;
        xcb_query_tree_reply_t *tree = xcb_query_tree_reply(m_c, xcb_query_tree(m_c, m_root), nullptr);
        if (!tree)
            return found;
        const xcb_window_t *children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            xcb_get_property_reply_t *name = xcb_get_property_reply(m_c,
                xcb_get_property(m_c, 0, children[i], XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr);
            if (name
                && QByteArray(
                       static_cast<const char *>(xcb_get_property_value(name)), xcb_get_property_value_length(name))
                    == title)
                found.append(children[i]);
            std::free(name);
        }
        std::free(tree);
        return found;
    }

    // Pointer motion as a device makes it (a warp, as xdotool's, reaches no input monitor).
    // Returns once the server has moved the pointer.
    void moveTo(int px, int py)
    {
        xcb_test_fake_input(m_c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root, std::int16_t(px), std::int16_t(py), 0);
        std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
    }

    bool isViewable(xcb_window_t window) const
    {
        xcb_get_window_attributes_reply_t *a
            = xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, window), nullptr);
        const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(a);
        return viewable;
    }

    QRect geometry(xcb_window_t window) const
    {
        xcb_get_geometry_reply_t *g = xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, window), nullptr);
        const QRect r = g ? QRect(g->x, g->y, g->width, g->height) : QRect();
        std::free(g);
        return r;
    }

    // The screen as it is shown (what a compositor painted, when one runs).
    QImage screen(const QRect &area) const
    {
        QImage image;
        xcb_get_image_reply_t *reply = xcb_get_image_reply(m_c,
            xcb_get_image(m_c, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, std::int16_t(area.x()), std::int16_t(area.y()),
                std::uint16_t(area.width()), std::uint16_t(area.height()), ~0u),
            nullptr);
        if (reply && xcb_get_image_data_length(reply) >= area.width() * area.height() * 4)
            image
                = QImage(xcb_get_image_data(reply), area.width(), area.height(), area.width() * 4, QImage::Format_RGB32)
                      .copy();
        std::free(reply);
        return image;
    }
    QRgb pixel(int x, int y) const { return screen(QRect(x, y, 1, 1)).pixel(0, 0) | 0xFF000000; }

    bool isCompositorRunning() const
    {
        xcb_intern_atom_reply_t *atom
            = xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, 13, "_NET_WM_CM_S0"), nullptr);
        if (!atom)
            return false;
        xcb_get_selection_owner_reply_t *owner
            = xcb_get_selection_owner_reply(m_c, xcb_get_selection_owner(m_c, atom->atom), nullptr);
        const bool running = owner && owner->owner != XCB_WINDOW_NONE;
        std::free(owner);
        std::free(atom);
        return running;
    }

    // An unmanaged window in the backdrop's colour that records the buttons pressed on it.
    xcb_window_t clickTarget(const QRect &r)
    {
        const xcb_window_t w = xcb_generate_id(m_c);
        const std::uint32_t values[] = {backdrop & 0xFFFFFF, 1, XCB_EVENT_MASK_BUTTON_PRESS};
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, w, m_root, std::int16_t(r.x()), std::int16_t(r.y()),
            std::uint16_t(r.width()), std::uint16_t(r.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
            XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
        xcb_map_window(m_c, w);
        xcb_flush(m_c);
        return w;
    }
    // An unmanaged window of one colour, standing for a window's content.
    xcb_window_t pane(const QRect &r, QRgb colour)
    {
        const xcb_window_t w = xcb_generate_id(m_c);
        const std::uint32_t values[] = {colour & 0xFFFFFF, 1};
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, w, m_root, std::int16_t(r.x()), std::int16_t(r.y()),
            std::uint16_t(r.width()), std::uint16_t(r.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
            XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(m_c, w);
        std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
        return w;
    }
    void destroy(xcb_window_t window)
    {
        xcb_destroy_window(m_c, window);
        std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
    }

    int pressesOn(xcb_window_t window)
    {
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_c)) {
            if ((event->response_type & 0x7F) == XCB_BUTTON_PRESS
                && reinterpret_cast<xcb_button_press_event_t *>(event)->event == window)
                ++m_presses;
            std::free(event);
        }
        return m_presses;
    }

private:
    xcb_connection_t *m_c;
    xcb_window_t m_root;
    int m_presses = 0;
};

// Within 3 of each other in every channel.
bool near(QRgb a, QRgb b)
{
    constexpr int tolerance = 3;
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
        && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

std::string hex(QRgb c)
{
    return QColor(c).name().toStdString();
}

class ZoneOverlayTest : public ::testing::Test
{
protected:
    XSession x;
    QTemporaryDir home;
    std::unique_ptr<ChildProcess> program;
    std::unique_ptr<ChildProcess> compositor;
    std::optional<XSession::Client> wall;

    void TearDown() override
    {
        if (program)
            program->stop(10s);
        if (compositor)
            compositor->stop();
        if (wall)
            x.stopClient(*wall);
        x.stop();
    }

    void xdotool(const QStringList &args)
    {
        const auto result = x.run(QStringList{QStringLiteral("xdotool")} + args);
        ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    }

    // Xvfb and openbox, a full-screen backdrop in #204060, the program with hold-to-preview on
    // (Shift, 0.5 s) and three columns on every display, its main window out of the way.
    void startProgram(bool twoMonitors = false)
    {
        ASSERT_TRUE(x.start()) << x.errorString().toStdString();
        if (twoMonitors) {
            ASSERT_TRUE(x.splitIntoTwoMonitors());
        }
        wall = x.startClient({QStringLiteral("xlogo"), QStringLiteral("-name"), QStringLiteral("pl-wall"),
                                 QStringLiteral("-bg"), QStringLiteral("#204060"), QStringLiteral("-fg"),
                                 QStringLiteral("#204060"), QStringLiteral("-geometry"), QStringLiteral("400x300+0+0")},
            QStringLiteral("pl-wall"));
        ASSERT_TRUE(wall);
        ASSERT_TRUE(x.changeState(wall->window, true, "_NET_WM_STATE_FULLSCREEN"));
        // Full screen covers one monitor.
        const QRect monitor(0, 0, twoMonitors ? 960 : 1920, 1080);
        ASSERT_TRUE(XSession::waitFor([&] { return x.clientGeometry(wall->window) == monitor; }));

        ASSERT_TRUE(makeHome(home));
        {
            QDir().mkpath(home.filePath(QStringLiteral(".config/Paneloom")));
            UserDefaults defaults(home.filePath(QStringLiteral(".config/Paneloom/com.orvaneapp.paneloom.json")));
            Preferences preferences(defaults);
            preferences.setHoldToPreviewEnabled(true);
            preferences.setHoldToPreviewDelay(0.5);
            preferences.setHasSeenFirstRunTour(true);
            LayoutStore store(home.filePath(QStringLiteral(".local/share/Paneloom/library.json")));
            store.setLayouts({Layout::threeColumns()});
            store.setProfiles({});
            store.save();
        }
        QString error;
        program = start(x, home, &error);
        ASSERT_TRUE(program) << error.toStdString();
        ASSERT_TRUE(waitUntil([&] { return visibleWindows(x, QStringLiteral("Paneloom")).size() == 1; }, 20s))
            << log(home).toStdString();
        xdotool({QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("^Paneloom$"),
            QStringLiteral("windowminimize"), QStringLiteral("%@")});
        ASSERT_TRUE(waitUntil([&] { return visibleWindows(x, QStringLiteral("Paneloom")).isEmpty(); }, 20s));
    }

    void startCompositor()
    {
        Probe probe(x.display());
        const QList<xcb_window_t> panelsBefore = probe.windowsTitled(QByteArrayLiteral("Paneloom Zone Overlay"));
        ChildProcess::Options options;
        options.environment = x.environment();
        options.logFile = home.filePath(QStringLiteral("xcompmgr.log"));
        QString error;
        compositor = ChildProcess::start({QStringLiteral("xcompmgr")}, options, &error);
        ASSERT_TRUE(compositor) << error.toStdString();
        ASSERT_TRUE(waitUntil([&] { return probe.isCompositorRunning(); }, 20s));
        // The program re-makes its panels for the compositor. The line comes first and the old
        // windows go after it, later on a busy machine: a panel looked up before they went would be
        // one that never shows again.
        ASSERT_TRUE(waitUntil([&] { return log(home).contains(QStringLiteral("A compositor runs")); }, 10s))
            << log(home).toStdString();
        ASSERT_TRUE(waitUntil(
            [&] {
                const QList<xcb_window_t> now = probe.windowsTitled(QByteArrayLiteral("Paneloom Zone Overlay"));
                return std::none_of(
                    panelsBefore.cbegin(), panelsBefore.cend(), [&](xcb_window_t w) { return now.contains(w); });
            },
            10s))
            << "the panels made before the compositor are still there\n"
            << log(home).toStdString();
    }

    // Holds Shift at `at` and answers when the panel covering that point became viewable, in
    // seconds after the key went down (0 when it shows before the first look, as on a busy
    // machine; negative: never within `timeout`). A panel already shown before the key is a fault.
    double holdShiftAt(Probe &probe, const QPoint &at, xcb_window_t panel, std::chrono::milliseconds timeout = 10s)
    {
        probe.moveTo(at.x(), at.y());
        EXPECT_FALSE(probe.isViewable(panel)) << "the overlay shows before the key goes down";
        QElapsedTimer timer;
        xdotool({QStringLiteral("keydown"), QStringLiteral("shift")});
        timer.start();
        if (!waitUntil([&] { return probe.isViewable(panel); }, timeout))
            return -1;
        return timer.elapsed() / 1000.0;
    }
    void releaseShift() { xdotool({QStringLiteral("keyup"), QStringLiteral("shift")}); }

    xcb_window_t overlayPanel(Probe &probe, const QRect &frame)
    {
        xcb_window_t found = 0;
        waitUntil(
            [&] {
                for (xcb_window_t w : probe.windowsTitled("Paneloom Zone Overlay")) {
                    if (probe.geometry(w) == frame)
                        found = w;
                }
                return found != 0;
            },
            10s);
        return found;
    }
};

} // namespace

TEST_F(ZoneOverlayTest, HoldingShiftShowsTheZonesBlendedByTheCompositorAndThenCutToShapeWithoutIt)
{
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_NO_FATAL_FAILURE(startCompositor());
    Probe probe(x.display());
    xcb_window_t panel = overlayPanel(probe, QRect(0, 0, 1920, 1080));
    ASSERT_NE(panel, 0u) << log(home).toStdString();
    const xcb_window_t target = probe.clickTarget(QRect(1400, 400, 300, 300));

    // After the hold delay (the unit tests time it on their clock; here it only has to come).
    const double shownAfter = holdShiftAt(probe, QPoint(320, 540), panel);
    RecordProperty("overlay_shown_ms", int(shownAfter * 1000));
    EXPECT_GE(shownAfter, 0);
    // Drawn and faded in; a loaded machine may take a moment.
    EXPECT_TRUE(waitUntil([&] { return near(probe.pixel(320, 300), qRgb(0x14, 0x56, 0x9B)); }, 10s));
    EXPECT_EQ(hex(probe.pixel(640, 540)), hex(backdrop)) << "between two tiles";
    EXPECT_PRED2(near, probe.pixel(320, 300), qRgb(0x14, 0x56, 0x9B)) << hex(probe.pixel(320, 300)) << " hovered";
    EXPECT_PRED2(near, probe.pixel(960, 300), qRgb(0x1D, 0x45, 0x70)) << hex(probe.pixel(960, 300)) << " plain";

    // The overlay follows the pointer to the third zone.
    probe.moveTo(1600, 540);
    EXPECT_TRUE(waitUntil([&] { return near(probe.pixel(1600, 300), qRgb(0x14, 0x56, 0x9B)); }, 10s))
        << hex(probe.pixel(1600, 300));
    EXPECT_PRED2(near, probe.pixel(320, 300), qRgb(0x1D, 0x45, 0x70)) << hex(probe.pixel(320, 300));

    // Clicks go through to the window beneath, and take the overlay away.
    probe.moveTo(1500, 540);
    xdotool({QStringLiteral("click"), QStringLiteral("1")});
    EXPECT_TRUE(waitUntil([&] { return probe.pressesOn(target) == 1; }, 10s));
    EXPECT_TRUE(waitUntil([&] { return !probe.isViewable(panel); }, 10s));
    releaseShift();

    // Shift up: gone.
    ASSERT_GE(holdShiftAt(probe, QPoint(320, 540), panel), 0);
    releaseShift();
    EXPECT_TRUE(waitUntil([&] { return !probe.isViewable(panel); }, 10s));

    // Caps Lock does not get in the way; Shift with Super never arms.
    xdotool({QStringLiteral("key"), QStringLiteral("Caps_Lock")});
    EXPECT_GE(holdShiftAt(probe, QPoint(320, 540), panel), 0);
    releaseShift();
    xdotool({QStringLiteral("key"), QStringLiteral("Caps_Lock")});
    // The overlay of the last hold is gone before the next is watched for.
    EXPECT_TRUE(waitUntil([&] { return !probe.isViewable(panel); }, 10s));
    xdotool({QStringLiteral("keydown"), QStringLiteral("super")});
    const auto refusals = [&] { return log(home).count(QStringLiteral("Zone overlay not armed")); };
    const qsizetype refusedBefore = refusals();
    probe.moveTo(320, 540);
    EXPECT_FALSE(probe.isViewable(panel)) << "the overlay shows before the key goes down";
    xdotool({QStringLiteral("keydown"), QStringLiteral("shift")});
    // Once the program has seen Shift join Super and turned the hold down, no show can follow.
    EXPECT_TRUE(waitUntil([&] { return refusals() > refusedBefore; }, 10s)) << "the hold was never turned down\n"
                                                                            << log(home).toStdString();
    EXPECT_FALSE(probe.isViewable(panel)) << "Shift with Super showed the overlay";
    releaseShift();
    xdotool({QStringLiteral("keyup"), QStringLiteral("super")});

    // The compositor goes: the next show is opaque, cut to outlines in the accent.
    compositor->kill();
    ASSERT_TRUE(waitUntil([&] { return log(home).contains(QStringLiteral("No compositor runs")); }, 10s));
    // The panels are made anew for the opaque form: the old window goes first.
    const xcb_window_t translucentPanel = panel;
    EXPECT_TRUE(
        waitUntil([&] { return !probe.windowsTitled("Paneloom Zone Overlay").contains(translucentPanel); }, 10s));
    panel = overlayPanel(probe, QRect(0, 0, 1920, 1080));
    ASSERT_GE(holdShiftAt(probe, QPoint(320, 540), panel), 0);
    EXPECT_TRUE(waitUntil([&] { return probe.pixel(7, 540) == qRgb(0x00, 0x7A, 0xFF); }, 10s))
        << hex(probe.pixel(7, 540)) << " the left outline of zone 1";
    EXPECT_EQ(hex(probe.pixel(960, 300)), hex(backdrop)) << "the inside of a tile shows the desktop";
    const QImage shown = probe.screen(QRect(0, 0, 1920, 1080));
    int black = 0;
    for (int y = 0; y < shown.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(shown.constScanLine(y));
        for (int px = 0; px < shown.width(); ++px)
            black += (line[px] & 0xFFFFFF) == 0;
    }
    EXPECT_EQ(black, 0);
    releaseShift();
}

// The zone numbers read over whatever the overlay lies on, white, black or grey, blended by a
// compositor or drawn opaque within the overlay's shape: measured on the screen's own pixels.
TEST_F(ZoneOverlayTest, NumbersReadOverWhiteBlackAndGreyWindows)
{
    ASSERT_NO_FATAL_FAILURE(startProgram());
    Probe probe(x.display());
    for (const bool withCompositor : {false, true}) {
        if (withCompositor) {
            ASSERT_NO_FATAL_FAILURE(startCompositor());
        }
        xcb_window_t panel = overlayPanel(probe, QRect(0, 0, 1920, 1080));
        ASSERT_NE(panel, 0u) << log(home).toStdString();
        for (const QRgb content : {qRgb(0xFF, 0xFF, 0xFF), qRgb(0, 0, 0), qRgb(0x80, 0x80, 0x80)}) {
            SCOPED_TRACE(testing::Message() << (withCompositor ? "compositor" : "no compositor") << ", over "
                                            << hex(content));
            const xcb_window_t window = probe.pane(QRect(0, 0, 1920, 1080), content);
            ASSERT_GE(holdShiftAt(probe, QPoint(320, 540), panel), 0) << log(home).toStdString();
            // The plates at the tiles' centres: the first zone is the target.
            const QList<int> centres{320, 960, 1600};
            const auto ratios = [&] {
                QList<double> r;
                for (int cx : centres)
                    r << UiCheck::inkContrast(probe.screen(QRect(cx - 28, 540 - 28, 57, 57)), QRect(0, 0, 57, 57));
                return r;
            };
            // Drawn and faded in; a loaded machine may take a moment.
            QList<double> measured;
            EXPECT_TRUE(waitUntil(
                [&] {
                    measured = ratios();
                    return std::all_of(measured.cbegin(), measured.cend(), [](double r) { return r >= 4.5; });
                },
                10s))
                << "zone 1 " << measured.value(0) << ":1, zone 2 " << measured.value(1) << ":1, zone 3 "
                << measured.value(2) << ":1";
            RecordProperty(QStringLiteral("contrast_%1_%2")
                               .arg(withCompositor ? QStringLiteral("composited") : QStringLiteral("opaque"),
                                   QString::fromStdString(hex(content)).mid(1))
                               .toStdString(),
                QString::number(*std::min_element(measured.cbegin(), measured.cend()), 'f', 2).toStdString());
            releaseShift();
            EXPECT_TRUE(waitUntil([&] { return !probe.isViewable(panel); }, 10s));
            probe.destroy(window);
        }
    }
}

TEST_F(ZoneOverlayTest, OnTwoMonitorsOnlyThePanelOfTheMonitorUnderThePointerShows)
{
    ASSERT_NO_FATAL_FAILURE(startProgram(true));
    Probe probe(x.display());
    const xcb_window_t left = overlayPanel(probe, QRect(0, 0, 960, 1080));
    const xcb_window_t right = overlayPanel(probe, QRect(960, 0, 960, 1080));
    ASSERT_TRUE(left && right) << log(home).toStdString();
    EXPECT_GE(holdShiftAt(probe, QPoint(1400, 540), right), 0);
    EXPECT_FALSE(probe.isViewable(left));
    // Across to the left monitor while it shows.
    probe.moveTo(400, 540);
    EXPECT_TRUE(waitUntil([&] { return probe.isViewable(left) && !probe.isViewable(right); }, 10s));
    releaseShift();
}

// The compositor going while the overlay fades out after a hold, again and again: each time the
// overlay ends hidden, not shown over everything until the next hold.
TEST_F(ZoneOverlayTest, ACompositorThatGoesWhileTheOverlayFadesOutNeverLeavesItShown)
{
    ASSERT_NO_FATAL_FAILURE(startProgram());
    Probe probe(x.display());
    const auto overlayShown = [&] {
        for (xcb_window_t w : probe.windowsTitled("Paneloom Zone Overlay")) {
            if (probe.isViewable(w))
                return true;
        }
        return false;
    };
    const auto logged = [&](const char *line) { return int(log(home).count(QLatin1String(line))); };
    for (int round = 1; round <= 4; ++round) {
        SCOPED_TRACE(round);
        ASSERT_NO_FATAL_FAILURE(startCompositor());
        ASSERT_TRUE(waitUntil([&] { return logged("A compositor runs") == round; }, 20s)) << log(home).toStdString();
        const xcb_window_t panel = overlayPanel(probe, QRect(0, 0, 1920, 1080));
        ASSERT_NE(panel, 0u) << log(home).toStdString();
        ASSERT_GE(holdShiftAt(probe, QPoint(320, 540), panel), 0);
        // Let go and take the compositor away at once, while the overlay fades.
        releaseShift();
        compositor->kill();
        ASSERT_TRUE(waitUntil([&] { return logged("No compositor runs") == round; }, 20s)) << log(home).toStdString();
        // Until the program has seen the key go up the overlay is rightly shown; a look before
        // that could fall between the old window and the one made for the new form.
        ASSERT_TRUE(waitUntil([&] { return logged("Zone overlay hold ended") == round; }, 10s))
            << log(home).toStdString();
        EXPECT_TRUE(waitUntil([&] { return !overlayShown(); }, 10s)) << "the overlay stays over everything";
        compositor.reset();
    }
}
