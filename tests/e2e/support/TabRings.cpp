#include "support/TabRings.h"

#include "Settings/DesignSystem.h"
#include "support/RunningProgram.h"

#include <QElapsedTimer>
#include <QThread>

#include <algorithm>

namespace {

// How far outside its extents a stop's mark may lie: a ring stands a gap away from the control,
// and a control's accessible extents may be a little inside what it draws.
constexpr int reach = 8;
// Inside the extents only the outermost pixels count: text selected or a caret within a field
// is not a ring.
constexpr int inner = 3;
constexpr double ringContrast = 3.0;

QRect band(const QRect &stop)
{
    return stop.adjusted(-reach, -reach, reach, reach);
}

} // namespace

TabRings::TabRings(const XSession &x, const QRect &frame)
    : m_x(x)
    , m_frame(frame)
{
}

QImage TabRings::shot() const
{
    return RunningProgram::grab(m_x, RunningProgram::root(m_x)).copy(m_frame).convertToFormat(QImage::Format_RGB32);
}

void TabRings::settle(const AccessibleTree::Element &stop)
{
    QThread::msleep(500);
    m_last = shot();
    m_previous = Stop{stop.extents.translated(-m_frame.topLeft()), QString()};
}

int TabRings::needed(const QRect &stop)
{
    // A line round a square the stop's least side wide: a ring round a whole control, or round
    // the box of a check box or the track of a switch whose words the stop also holds.
    return 4 * std::min(stop.width(), stop.height());
}

QString TabRings::verdict(const Stop &stop, int pixels)
{
    if (pixels >= needed(stop.extents))
        return {};
    return stop.where
        + QStringLiteral(": shows no ring (%1 px changed 3:1, %2 wanted)").arg(pixels).arg(needed(stop.extents));
}

int TabRings::ringPixels(const QImage &without, const QImage &with, const QRect &stop, const QList<QRect> &others) const
{
    const QRect area = band(stop) & without.rect();
    const QRect inside = stop.adjusted(inner, inner, -inner, -inner);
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
            if (DS::contrast(without.pixelColor(at), with.pixelColor(at)) >= ringContrast)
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
    const Stop stop{element.extents.translated(-m_frame.topLeft()), where};
    const QList<QRect> around{stop.extents, m_previous ? m_previous->extents : QRect()};
    QString fault;
    // The ring comes a moment after the focus event: wait for it, or for the time to be up.
    QImage now;
    bool moved = false;
    int pixels = 0;
    QElapsedTimer clock;
    clock.start();
    do {
        QThread::msleep(150);
        now = shot();
        moved = scrolled(m_last, now, around);
        pixels = moved ? 0 : ringPixels(m_last, now, stop.extents, {m_previous ? m_previous->extents : QRect()});
    } while (!moved && pixels < needed(stop.extents) && clock.elapsed() < 3000);
    // The stop waiting for this press: it gave the focus away now, so its ring went.
    if (m_pending) {
        if (!moved) {
            fault = verdict(*m_pending, ringPixels(now, m_last, m_pending->extents, {stop.extents}));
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
