#include "support/TabRings.h"

#include <QElapsedTimer>
#include <QThread>

#include <glib.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

// How far outside its extents a stop's mark may lie: a ring stands a gap away from the control,
// and a control's accessible extents may be a little inside what it draws.
constexpr int reach = 8;
// Inside a field's extents only the outermost pixels count: its text selected as Tab arrives, or
// its caret, is not a ring. Other stops may show their ring anywhere around or within them (a
// list rings its current row, a canvas its card).
constexpr int inner = 3;

bool isField(const QString &role)
{
    return role == QLatin1String("text") || role == QLatin1String("password text")
        || role == QLatin1String("spin button");
}

constexpr double ringContrast = 3.0;

// Waits, answering the accessibility bus meanwhile: while a reader of the tree listens, the
// program's typed keys wait on the bus for the listeners, this test among them.
void waitAnswering(std::chrono::milliseconds time)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < time.count()) {
        while (g_main_context_iteration(nullptr, FALSE)) { }
        QThread::msleep(10);
    }
}

QRect band(const QRect &stop)
{
    return stop.adjusted(-reach, -reach, reach, reach);
}

// The WCAG 2 contrast of two pixels, by a table of the channels' linear values: a walk compares
// some hundred thousand pixels a stop, and the test must keep answering the accessibility bus
// meanwhile.
double ratio(QRgb a, QRgb b)
{
    static const std::array<double, 256> linear = [] {
        std::array<double, 256> table{};
        for (int i = 0; i < 256; ++i) {
            const double v = i / 255.0;
            table[size_t(i)] = v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        }
        return table;
    }();
    const auto luminance = [&](QRgb c) {
        return 0.2126 * linear[size_t(qRed(c))] + 0.7152 * linear[size_t(qGreen(c))] + 0.0722 * linear[size_t(qBlue(c))];
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

TabRings::TabRings(const XSession &x, const QRect &frame)
    : m_x(x)
    , m_frame(frame)
{
}

QImage TabRings::shot() const
{
    // Only the window's part of the root, as the screen shows it.
    QImage image;
    xcb_connection_t *connection = xcb_connect(m_x.display().toUtf8().constData(), nullptr);
    if (!xcb_connection_has_error(connection)) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        xcb_get_image_reply_t *reply = xcb_get_image_reply(connection,
            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root, std::int16_t(m_frame.x()),
                std::int16_t(m_frame.y()), std::uint16_t(m_frame.width()), std::uint16_t(m_frame.height()), ~0u),
            nullptr);
        const int bytes = m_frame.width() * m_frame.height() * 4;
        if (reply && reply->depth == 24 && xcb_get_image_data_length(reply) >= bytes)
            image = QImage(xcb_get_image_data(reply), m_frame.width(), m_frame.height(), m_frame.width() * 4,
                QImage::Format_RGB32)
                        .copy();
        std::free(reply);
    }
    xcb_disconnect(connection);
    return image;
}

void TabRings::settle(const AccessibleTree::Element &stop)
{
    waitAnswering(std::chrono::milliseconds(500));
    m_last = shot();
    m_previous = Stop{stop.extents.translated(-m_frame.topLeft()), QString(), isField(stop.role)};
}

int TabRings::needed(const QRect &stop)
{
    // Twice the stop's least side: a ring round a whole control, or round only the box of a check
    // box, the track of a switch or the chevron of a cover, whose words or ground the stop also holds.
    return 2 * std::min(stop.width(), stop.height());
}

QString TabRings::verdict(const Stop &stop, int pixels)
{
    if (pixels >= needed(stop.extents))
        return {};
    return stop.where
        + QStringLiteral(": shows no ring (%1 px changed 3:1, %2 wanted)").arg(pixels).arg(needed(stop.extents));
}

int TabRings::ringPixels(const QImage &without, const QImage &with, const Stop &stop, const QList<QRect> &others) const
{
    const QRect area = band(stop.extents) & without.rect();
    const QRect inside = stop.field ? stop.extents.adjusted(inner, inner, -inner, -inner) : QRect();
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QPoint at(x, y);
            if (inside.contains(at))
                continue;
            bool elsewhere = false;
            for (const QRect &other : others)
                elsewhere = elsewhere || band(other).contains(at);
            if (elsewhere)
                continue;
            if (ratio(without.pixel(at), with.pixel(at)) >= ringContrast)
                ++count;
        }
    }
    return count;
}

bool TabRings::scrolled(const QImage &a, const QImage &b, const QList<QRect> &bands) const
{
    int changed = 0;
    // Every third pixel of every third row is plenty to see a page move.
    for (int y = 0; y < a.height(); y += 3) {
        for (int x = 0; x < a.width(); x += 3) {
            const QPoint at(x, y);
            bool near = false;
            for (const QRect &stop : bands)
                near = near || band(stop).contains(at);
            if (!near && a.pixel(at) != b.pixel(at))
                ++changed;
        }
    }
    return changed > (a.width() / 3) * (a.height() / 3) / 200;
}

QString TabRings::moveTo(const AccessibleTree::Element &element, const QString &where)
{
    const Stop stop{element.extents.translated(-m_frame.topLeft()), where, isField(element.role)};
    const QList<QRect> around{stop.extents, m_previous ? m_previous->extents : QRect()};
    QString fault;
    // The ring comes a moment after the focus event: wait for it, or for the time to be up.
    QImage now;
    bool moved = false;
    int pixels = 0;
    QElapsedTimer clock;
    clock.start();
    do {
        waitAnswering(std::chrono::milliseconds(150));
        now = shot();
        moved = scrolled(m_last, now, around);
        pixels = moved ? 0 : ringPixels(m_last, now, stop, {m_previous ? m_previous->extents : QRect()});
    } while (!moved && pixels < needed(stop.extents) && clock.elapsed() < 3000);
    if (now.isNull() || now.size() != m_last.size())
        return where + QStringLiteral(": the screen could not be read");
    // The stop waiting for this press: it gave the focus away now, so its ring went.
    if (m_pending) {
        if (!moved) {
            fault = verdict(*m_pending, ringPixels(now, m_last, *m_pending, {stop.extents}));
        }
        m_pending.reset();
    }
    if (moved)
        m_pending = stop;
    else if (const QString mine = verdict(stop, pixels); !mine.isEmpty())
        fault = fault.isEmpty() ? mine : fault + QLatin1Char('\n') + mine;
    m_last = now;
    m_previous = stop;
    return fault;
}
